/*
 * Runs the operator's sign-in from the login form to the gateway's confirmation. A click leads to
 * sign-in or registration; both turn the login, password and key file into one hash, look the
 * account up by it, and go on to startOperatorInit(). That queues an init command and remembers
 * its id, by which checkCommandResponse() recognises the report that ends the attempt. Failure,
 * time-out and stop() meet in cancelOperatorInit(), which drops what is pending and resets the
 * form. The id is empty while no command is awaited.
 */
#include "authorizationprocess.h"

#include "defaultlog.h"
#include "loginwidget.h"
#include "privatekeyreader.h"

#include <common/abstractdb.h>
#include <common/abstracthandler.h>
#include <common/command.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <plugincore/pluginsmanager.h>

#include <QCryptographicHash>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPushButton>
#include <QTextCodec>

namespace {

// Five minutes for the gateway to confirm; the form counts them and its waitTimeout signal then
// reaches onAuthTimerTimeout().
constexpr int InitWaitSeconds = 300;
constexpr int LoginHelpId = 60;
constexpr int SettingsButtonSize = 35;
constexpr int DefaultCurrency = 643;

} // namespace

AuthorizationProcess::AuthorizationProcess(QObject* parent)
    : OperationFlow(parent)
{
    // startOperatorInit() builds the init command with this name.
    setObjectName(QStringLiteral("AuthorizationProcess"));
    setActive(false);
    createLoginWidget();
}

AuthorizationProcess::~AuthorizationProcess()
{
    // A form with a parent belongs to that parent, and one already deleted reads as null here, so
    // neither is deleted twice.
    if (m_loginWidget && !m_loginWidget->parent())
        delete m_loginWidget;
}

bool AuthorizationProcess::start()
{
    if (isActive())
        return false;
    // The view that framed the form deletes it when it closes.
    if (!m_loginWidget)
        createLoginWidget();

    QStringList logins;
    QStringList keyPaths;
    if (const QSharedPointer<AbstractDb> db = Registry::database())
        db->getRegistredUsers(logins, keyPaths);
    if (logins.isEmpty())
        m_loginWidget->setRegisterMode();
    else
        m_loginWidget->setLogin(logins.first());
    if (!keyPaths.isEmpty()) {
        m_loginWidget->addKeyPaths(keyPaths);
        m_loginWidget->setKeyPath(keyPaths.first());
    }

    // Set before the form shows: the sign-in and registration slots do nothing while the process
    // is inactive.
    setActive(true);
    showWidget(m_loginWidget);
    return true;
}

bool AuthorizationProcess::stop()
{
    // A second stop() changes nothing: the queue and the form are touched only while the process
    // is active.
    if (isActive()) {
        cancelOperatorInit();
        setActive(false);
    }
    return true;
}

QString AuthorizationProcess::userHash(const QString& login, const QString& password, const QString& keyPath)
{
    const QSharedPointer<QObject> plugin =
        PluginsSystem::PluginsManager::instance()->plugin(QLatin1String(KeyReaderPluginName));
    // The cast gives null both for a plug-in that was not found and for one without this
    // interface, so one check covers both.
    const PrivateKeyReader* keys = qobject_cast<PrivateKeyReader*>(plugin.data());
    if (!keys) {
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The key reader plug-in \"%1\" is not loaded")
                                          .arg(QLatin1String(KeyReaderPluginName)));
        return QString();
    }
    QByteArray keyData = keys->privateKeyDer(keyPath);

    QCryptographicHash hash(QCryptographicHash::Md5);
    // Stored accounts are found by this digest, so the order of the three parts and their
    // encodings must stay as they are; a change would leave every existing account unfound.
    hash.addData(login.toUtf8());
    hash.addData(password.toUtf8());
    hash.addData(keyData);
    // The key's bytes do not outlive the digest.
    keyData.fill('\0');
    return QString::fromLatin1(hash.result().toHex());
}

QString AuthorizationProcess::passwordDigest(const QString& password)
{
    static QTextCodec* const codec = QTextCodec::codecForName("Windows-1251");
    // The 20 bytes of a SHA-1 digest become 28 Base64 characters.
    const QByteArray digest = QCryptographicHash::hash(codec->fromUnicode(password), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toBase64());
}

LoginWidget* AuthorizationProcess::loginWidget() const
{
    return m_loginWidget;
}

void AuthorizationProcess::onAuthTimerTimeout()
{
    // Asked before cancelOperatorInit() closes the command, so the message describes the wait that
    // has just ended.
    const QSharedPointer<AbstractHandler> gate = Registry::handler();
    // The gateway did answer: it asked for the one-time password.
    const bool codeAsked = gate && gate->awaitsDisposableCode();
    cancelOperatorInit();
    if (codeAsked)
        emit authError(tr("The gateway asked for a one-time password, and it was not entered while the sign-in "
                          "waited. Enter the password the gateway sent, then sign in again."),
                       tr("Sing in error"));
    else
        emit authError(tr("Server is not responding"), tr("Sing in error"));
}

void AuthorizationProcess::onLoginClick()
{
    emit formMovedOn();
    const QString keyPath = m_loginWidget->keyPath();
    // Needed in both modes, since the key read from this file goes into the account's hash.
    if (!QFile::exists(keyPath)) {
        refuseAttempt(tr("Private key not found in %1").arg(keyPath), tr("Sing in error"));
        return;
    }
    if (m_loginWidget->isRegisterMode())
        onRegisterButtonClicked();
    else
        onSingInButtonClicked();
}

void AuthorizationProcess::onModeClick()
{
    emit formMovedOn();
    if (m_loginWidget->isRegisterMode())
        m_loginWidget->setSignInMode();
    else
        m_loginWidget->setRegisterMode();
}

void AuthorizationProcess::onSingInButtonClicked()
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!isActive() || !db)
        return;

    // Login and password are trimmed here just as in registration; otherwise a stray space would
    // give another hash and the account would not be found.
    const QString login = m_loginWidget->login().trimmed();
    const QString password = m_loginWidget->password().trimmed();
    const QString keyPath = m_loginWidget->keyPath();

    const QString hash = userHash(login, password, keyPath);
    if (hash.isEmpty()) {
        refuseWithoutKeyReader(tr("Sing in error"));
        return;
    }
    UserInfo user;
    // The hash is the only look-up key, so a wrong login, a wrong password and a wrong key file
    // all get the same answer.
    if (!db->getUserInfo(hash, user)) {
        refuseAttempt(tr("User not found or private key not valid. "), tr("Sing in error"));
        return;
    }
    // The hash covers the key's content and not its path, so a key file moved to another folder
    // still finds the account, and its new path is stored.
    if (keyPath != user.privateKey) {
        db->setUserPrivateKey(keyPath, user.userId);
        user.privateKey = keyPath;
    }
    startOperatorInit(user);
}

void AuthorizationProcess::onRegisterButtonClicked()
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!isActive() || !db)
        return;

    const QString pointNumber = m_loginWidget->pointNumber().trimmed();
    const QString login = m_loginWidget->login().trimmed();
    const QString password = m_loginWidget->password().trimmed();
    const QString keyPath = m_loginWidget->keyPath();

    const QString hash = userHash(login, password, keyPath);
    if (hash.isEmpty()) {
        refuseWithoutKeyReader(tr("Error create a new user"));
        return;
    }
    UserInfo existing;
    // Only the same login, password and key together count as the same user; a change in one of
    // them gives another hash.
    if (db->getUserInfo(hash, existing)) {
        refuseAttempt(tr("This user already exists"), tr("Error create a new user"));
        return;
    }

    UserInfo user;
    // The id of an account not yet confirmed: cancelOperatorInit() deletes the account under this
    // id.
    user.userId = 0;
    // Not a number, or out of range: 0.
    user.pointId = pointNumber.toInt(nullptr, 10);
    user.dealerId = 0;
    user.currencyId = DefaultCurrency;
    user.login = login;
    user.password = passwordDigest(password);
    user.privateKey = keyPath;
    user.active = false;
    user.signType = QStringLiteral("capi");
    user.hash = hash;
    if (!db->addNewUser(user))
        return;

    startOperatorInit(user);
    db->updateBalance(DefaultCurrency, 0.0, 0.0, -1);
}

void AuthorizationProcess::onCloseButtonClicked()
{
    // Stopped before the signal, so a listener finds the process inactive and the form reset.
    stop();
    emit processFinished(false);
}

void AuthorizationProcess::onSettingsClick()
{
    emit openSettings();
}

void AuthorizationProcess::checkCommandResponse(QString commandId, Response* response)
{
    Q_UNUSED(response)
    const QSharedPointer<AbstractDb> db = Registry::database();
    // Reports on other commands are passed over. The empty check matters by itself: without it, a
    // report with an empty id would match when nothing is pending.
    if (m_currentCommandId.isEmpty() || commandId != m_currentCommandId || !db)
        return;

    if (db->getCommandStateById(commandId) == CommandState::Done) {
        UserInfo user;
        // A completed command is not enough: the active account must also carry all three names.
        // With an empty dealer name, for example, the attempt falls through to the cancel below.
        if (db->getActiveUserInfo(user) && !user.userName.isEmpty() && !user.pointName.isEmpty()
            && !user.dealerName.isEmpty()) {
            // This resets the form after a success too; the command is already Done, so
            // cancelOperatorInit() leaves its state alone.
            stop();
            emit processFinished(true);
            return;
        }
    }
    // What the gateway answered reaches the operator through the handler's
    // error signals.
    cancelOperatorInit();
}

void AuthorizationProcess::createLoginWidget()
{
    // Made without a parent, because the view that shows it takes it over; start() calls this
    // again when that view has deleted it, so the whole set-up and all connections belong here.
    m_loginWidget = new LoginWidget(nullptr);
    m_loginWidget->setEnableClose(true);
    // Closed while the gateway is asked, it ends the program.
    m_loginWidget->setCloseGivesUpInput(true);
    addSettingsButton();
    m_loginWidget->setHelpId(LoginHelpId);
    connect(m_loginWidget, &BaseWidget::leftButtonClicked, this, &AuthorizationProcess::onModeClick);
    connect(m_loginWidget, &BaseWidget::buttonClicked, this, &AuthorizationProcess::onLoginClick);
    connect(m_loginWidget, &BaseWidget::closeButtonClicked, this, &AuthorizationProcess::onCloseButtonClicked);
    connect(m_loginWidget, &BaseWidget::waitTimeout, this, &AuthorizationProcess::onAuthTimerTimeout);
    // Laid out now in its style's fonts, while the start waits for the
    // databases: the window that shows it only places it.
    m_loginWidget->ensurePolished();
    m_loginWidget->resize(m_loginWidget->sizeHint());
}

void AuthorizationProcess::addSettingsButton()
{
    // The program's resources live in a static library: pull them in.
    Q_INIT_RESOURCE(tellary);

    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("pushButtonSettings"));
    // Read as the PNG it is: guessing the format would load every image
    // plug-in before the sign-in form can show.
    QImageReader icon(QStringLiteral(":/settings_gray.png"), "png");
    icon.setAutoDetectImageFormat(false);
    button->setIcon(QIcon(QPixmap::fromImage(icon.read())));
    button->setIconSize(QSize(SettingsButtonSize, SettingsButtonSize));
    button->setFixedSize(SettingsButtonSize, SettingsButtonSize);
    button->setStyleSheet(QStringLiteral("background-color: rgb(240, 241, 242);"));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, &AuthorizationProcess::onSettingsClick);
    m_loginWidget->addWidgetInHeader(button);
}

void AuthorizationProcess::startOperatorInit(const UserInfo& user)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    // The form starts waiting before anything is queued, so the time-out covers each later step, a
    // missing handler among them.
    m_loginWidget->setWaitState(true, InitWaitSeconds);
    db->setActiveUser(user.userId);
    emit activeUserChanged(user);

    Command command = Utillity::comUpdInit(objectName());
    // Cleared first and set only once addCommand() has returned, so the id of an earlier attempt
    // cannot match in between.
    m_currentCommandId.clear();
    db->addCommand(command);
    m_currentCommandId = command.id;

    const QSharedPointer<QObject> gateway = Registry::handlerObject();
    // The handler is known here only as a QObject, so signal and slot are matched by their text at
    // run time: a changed signature on either side still compiles, but connect() then fails and
    // the error below is logged.
    if (!gateway
        || !connect(gateway.data(), SIGNAL(getResponse(QString,Response*)), this,
                    SLOT(checkCommandResponse(QString,Response*)))) {
        // The form's time-out still ends the wait.
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("No gateway handler to confirm the operator"));
    }
}

void AuthorizationProcess::cancelOperatorInit()
{
    // Cuts all connections from the handler to this object. A late report is then not heard, and a
    // second attempt does not add a second connection that would deliver each report twice.
    if (const QSharedPointer<QObject> gateway = Registry::handlerObject())
        QObject::disconnect(gateway.data(), nullptr, this, nullptr);

    if (const QSharedPointer<AbstractDb> db = Registry::database()) {
        // Removes an account registered but never confirmed, so that registering again with the
        // same data is not refused as an existing user.
        db->deleteUser(0);
        if (!m_currentCommandId.isEmpty()) {
            const CommandState::StateId state = db->getCommandStateById(m_currentCommandId);
            // A finished command keeps its result; one still waiting is closed as an error.
            if (state != CommandState::Done && state != CommandState::Error)
                db->changeCommandState(m_currentCommandId, CommandState::Error, RequestResultCode::NetworkError,
                                       QStringLiteral("Command deleted"));
        }
    }

    m_currentCommandId.clear();
    m_loginWidget->setPassword(QString());
    m_loginWidget->setWaitState(false, 0);
    m_loginWidget->setButtonEnable(false);
    // Ready for another try: the password is typed again.
    m_loginWidget->selectNext(true);
}

void AuthorizationProcess::refuseWithoutKeyReader(const QString& title)
{
    refuseAttempt(tr("The program component \"%1\" could not be loaded").arg(QLatin1String(KeyReaderPluginName)),
                  title);
}

// For attempts refused before startOperatorInit(): no command is queued and the form is not
// waiting, so only the form's input is reset, unlike in cancelOperatorInit().
void AuthorizationProcess::refuseAttempt(const QString& message, const QString& title)
{
    m_loginWidget->setPassword(QString());
    m_loginWidget->setButtonEnable(false);
    m_loginWidget->selectNext(true);
    emit authError(message, title);
}
