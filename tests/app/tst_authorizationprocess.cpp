#include "authorizationprocess.h"
#include "databaseplugin.h"
#include "loginwidget.h"
#include "operationflowmanager.h"
#include "popupwindowmanager.h"
#include "windowframe.h"

#include <fakehandler/fakehandler.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>
#include <support/sqlitecli.h>

#include <common/abstractdb.h>
#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <dbmigrate/databaseupdater.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

using TestSupport::FakeHandler;
using TestSupport::SqliteCli;

namespace {

const QString cashier = QStringLiteral("кассир");
const QString secret = QStringLiteral("Пароль-1");
const char refusedKey[] = "User not found or private key not valid. ";

QStringList s_debugLines;
QtMessageHandler s_previousHandler = nullptr;

void keepDebugLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    s_debugLines << message;
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// A shell pipeline over the openssl and iconv tools: the witnesses of the
// stored formats. Answers its trimmed output, empty on failure.
QString pipeline(const QString& script, const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool openssl(const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// MD5 of the login and password text followed by the DER key file's bytes
// (none when derFile is empty).
QString witnessHash(const QString& text, const QString& derFile)
{
    const QString output = derFile.isEmpty()
        ? pipeline(QStringLiteral("printf %s \"$1\" | openssl dgst -md5 -r"), {text})
        : pipeline(QStringLiteral("(printf %s \"$1\"; cat \"$2\") | openssl dgst -md5 -r"), {text, derFile});
    return output.section(QLatin1Char(' '), 0, 0);
}

// Base64 of the SHA-1 of the Windows-1251 bytes of the password.
QString witnessPassword(const QString& password)
{
    return pipeline(
        QStringLiteral("printf %s \"$1\" | iconv -f UTF-8 -t CP1251 | openssl dgst -sha1 -binary | base64"),
        {password});
}

// What the gateway answers for the operator "Anna" of "Kiosk 12".
FakeHandler::OperatorData annaOfKiosk12(qint32 userId)
{
    FakeHandler::OperatorData data;
    data.dealerName = QStringLiteral("Dealer Ltd");
    data.pointName = QStringLiteral("Kiosk 12");
    data.userName = QStringLiteral("Anna");
    data.userId = userId;
    return data;
}

} // namespace

class TestAuthorizationProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void userHash_data();
    void userHash();
    void startWithoutAccounts();
    void startWithAccounts();
    void registration_data();
    void registration();
    void registrationConfirmed();
    void registrationOfExistingAccount();
    void registrationStoreFails();
    void unconfirmedInit_data();
    void unconfirmedInit();
    void responseForAnotherCommand();
    void timeout_data();
    void timeout();
    void timeoutKeepsFinalState_data();
    void timeoutKeepsFinalState();
    void signIn_data();
    void signIn();
    void keyFileMissing_data();
    void keyFileMissing();
    void closeButton();
    void modeButton();
    void settingsButton();
    void signalSignatures();
    void secretsNotLogged();
    void throughPopupFrames();
    // The form is made laid out in the fonts of the style set before it:
    // the window that shows it takes it at that size.
    void formComesLaidOutInItsStyle();

private:
    LoginWidget* form() const { return m_process->loginWidget(); }
    QPushButton* button(const char* name) const
    {
        return form()->findChild<QPushButton*>(QLatin1String(name));
    }
    QString usersFile() const { return m_home.filePath(QStringLiteral("databases/users.dat")); }
    QString commandFile() const { return m_home.filePath(QStringLiteral("databases/command.dat")); }
    QStringList users(const QString& columns) const
    {
        return SqliteCli::run(usersFile(), QStringLiteral("SELECT %1 FROM users ORDER BY rowid").arg(columns));
    }
    QStringList commands() const
    {
        return SqliteCli::run(commandFile(),
                              QStringLiteral("SELECT type, who, whom, status, resultCode, report FROM commandQueue "
                                             "ORDER BY rowid"));
    }
    // Fills the form as the operator does and presses the main button.
    void enter(const QString& point, const QString& login, const QString& password, const QString& keyPath);
    // Registers and confirms an account with the gateway's operator id.
    bool registerAccount(const QString& login, const QString& password, const QString& keyPath, int userId);

    QTemporaryDir m_home;
    QTemporaryDir m_keyDir;
    AbstractDb* m_db = nullptr;
    QSharedPointer<FakeHandler> m_handler;
    std::unique_ptr<AuthorizationProcess> m_process;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;

    QString m_pem;        // traditional PEM
    QString m_der;        // the same key in DER
    QString m_pkcs8;      // the same key as PKCS #8 PEM
    QString m_moved;      // the same key in another folder
    QString m_cyrillic;   // the same key under a Cyrillic path
    QString m_other;      // another key
    QString m_publicPem;  // public part only
    QString m_publicDer;
    QString m_notAKey;
};

void TestAuthorizationProcess::initTestCase()
{
    // As the program's entry point: UTF-8 is the locale's codec.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    registerCommonMetaTypes();
    s_previousHandler = qInstallMessageHandler(keepDebugLine);

    QVERIFY(m_home.isValid());
    QVERIFY(m_keyDir.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    const QString databases = m_home.filePath(QStringLiteral("databases"));
    DatabaseTools::DatabaseUpdater updater;
    QVERIFY2(updater.initialize(databases, QStringLiteral(":/xml"), m_home.filePath(QStringLiteral("backup/databases"))),
             qPrintable(updater.lastTextError()));

    // The program's own database plug-in, as the start-up loads it.
    const QSharedPointer<QObject> database = DatabasePlugin::load();
    m_db = qobject_cast<AbstractDb*>(database.data());
    QVERIFY(m_db);
    InstanceHolder::instance()->put(QStringLiteral("database"), database);
    QVERIFY(m_db->connectDB(databases));
    // The key reader, and the cryptography library with it, comes with the
    // first account hash.
    QVERIFY(!TestSupport::isMapped(TestSupport::builtPluginPath(QStringLiteral("libkeyreader.so"))));

    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
    Log4Qt::Logger::logger(QStringLiteral("SqlLogger"))->addAppender(m_log);

    // Keys of the sizes that sign, made by the openssl tool.
    const QDir keys(m_keyDir.path());
    QVERIFY(keys.mkpath(QStringLiteral("moved")));
    QVERIFY(keys.mkpath(QStringLiteral("ключи оператора")));
    m_pem = keys.filePath(QStringLiteral("operator_private.pem"));
    m_der = keys.filePath(QStringLiteral("operator_private.key"));
    m_pkcs8 = keys.filePath(QStringLiteral("pkcs8_private.pem"));
    m_moved = keys.filePath(QStringLiteral("moved/operator_private.pem"));
    m_cyrillic = keys.filePath(QStringLiteral("ключи оператора/кассир_private.pem"));
    m_other = keys.filePath(QStringLiteral("other_private.pem"));
    m_publicPem = keys.filePath(QStringLiteral("public_private.pem"));
    m_publicDer = keys.filePath(QStringLiteral("public_private.key"));
    m_notAKey = keys.filePath(QStringLiteral("notes_private.key"));
    QVERIFY(openssl({"genrsa", "-traditional", "-out", m_pem, "1024"}));
    QVERIFY(openssl({"genrsa", "-traditional", "-out", m_other, "1024"}));
    QVERIFY(openssl({"rsa", "-in", m_pem, "-outform", "DER", "-traditional", "-out", m_der}));
    QVERIFY(openssl({"pkcs8", "-topk8", "-nocrypt", "-in", m_pem, "-out", m_pkcs8}));
    QVERIFY(openssl({"rsa", "-in", m_pem, "-pubout", "-out", m_publicPem}));
    QVERIFY(openssl({"rsa", "-in", m_pem, "-pubout", "-outform", "DER", "-out", m_publicDer}));
    QVERIFY(QFile::copy(m_pem, m_moved));
    QVERIFY(QFile::copy(m_pem, m_cyrillic));
    QFile notes(m_notAKey);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a key");
    notes.close();
    QFile pkcs8(m_pkcs8);
    QVERIFY(pkcs8.open(QIODevice::ReadOnly));
    QVERIFY(pkcs8.readAll().startsWith("-----BEGIN PRIVATE KEY-----"));
}

void TestAuthorizationProcess::cleanupTestCase()
{
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->removeAppender(m_log);
    Log4Qt::Logger::logger(QStringLiteral("SqlLogger"))->removeAppender(m_log);
    qInstallMessageHandler(s_previousHandler);
    if (m_db)
        m_db->disconnectDB();
}

void TestAuthorizationProcess::init()
{
    QVERIFY(SqliteCli::exec(usersFile(), QStringLiteral("DROP TRIGGER IF EXISTS refuse_users; DELETE FROM users;")));
    QVERIFY(SqliteCli::exec(commandFile(), QStringLiteral("DELETE FROM commandQueue;")));
    BaseWidget::setWaitSecondLength(1000);
    m_handler.reset(new FakeHandler(m_db));
    InstanceHolder::instance()->put(QStringLiteral("handler"), m_handler);
    m_process.reset(new AuthorizationProcess);
    m_log->clear();
    s_debugLines.clear();
}

void TestAuthorizationProcess::cleanup()
{
    m_process.reset();
    BaseWidget::setWaitSecondLength(1000);
    qApp->setStyleSheet(QString());
}

void TestAuthorizationProcess::enter(const QString& point, const QString& login, const QString& password,
                                     const QString& keyPath)
{
    if (form()->isRegisterMode())
        form()->setPointNumber(point);
    form()->setLogin(login);
    form()->setPassword(password);
    form()->addKeyPaths({keyPath});
    form()->setKeyPath(keyPath);
    button("pushButtonMain")->click();
}

bool TestAuthorizationProcess::registerAccount(const QString& login, const QString& password,
                                               const QString& keyPath, int userId)
{
    if (!m_process->isActive() && !m_process->start())
        return false;
    if (!form()->isRegisterMode())
        button("pushButtonLeft")->click();
    QSignalSpy finished(m_process.get(), &OperationFlow::processFinished);
    enter(QStringLiteral("12"), login, password, keyPath);
    FakeHandler::OperatorData data = annaOfKiosk12(userId);
    data.maxId = 500;
    m_handler->setOperatorData(data);
    return m_handler->runOnce() && finished.count() == 1 && finished.first().first().toBool();
}

void TestAuthorizationProcess::userHash_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<bool>("keyCounts");

    QTest::newRow("PEM") << m_pem << true;
    QTest::newRow("DER") << m_der << true;
    QTest::newRow("PKCS#8") << m_pkcs8 << true;
    QTest::newRow("Cyrillic path") << m_cyrillic << true;
    QTest::newRow("public PEM") << m_publicPem << false;
    QTest::newRow("public DER") << m_publicDer << false;
    QTest::newRow("not a key") << m_notAKey << false;
    QTest::newRow("missing file") << m_keyDir.filePath(QStringLiteral("missing_private.pem")) << false;
}

void TestAuthorizationProcess::userHash()
{
    QFETCH(QString, keyPath);
    QFETCH(bool, keyCounts);

    const QString expected = witnessHash(cashier + secret, keyCounts ? m_der : QString());
    QCOMPARE(expected.size(), 32);
    QCOMPARE(AuthorizationProcess::userHash(cashier, secret, keyPath), expected);
    QVERIFY(TestSupport::isMapped(TestSupport::builtPluginPath(QStringLiteral("libkeyreader.so"))));
}

void TestAuthorizationProcess::startWithoutAccounts()
{
    QSignalSpy shown(m_process.get(), &OperationFlow::showProcessWidget);
    QVERIFY(m_process->start());
    QVERIFY(m_process->isActive());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(m_process->currentWidget(), form());
    QVERIFY(form()->isRegisterMode());
    QCOMPARE(form()->login(), QString());
    QCOMPARE(form()->keyPath(), QString());

    form()->setLogin(QStringLiteral("typed"));
    QVERIFY(!m_process->start());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(form()->login(), QStringLiteral("typed"));
}

void TestAuthorizationProcess::startWithAccounts()
{
    // The pass phrase of an account without a key path is never offered.
    QVERIFY(SqliteCli::exec(usersFile(), QStringLiteral(
        "INSERT INTO users (userId, login, privateKey, passPhrase, lastLogin) VALUES "
        "(1, 'anna', '%1', '', '2024-01-05 10:00:00'),"
        "(2, 'boris', '%2', '', '2024-03-01 09:00:00'),"
        "(3, 'clara', '', 'my pass phrase', '2024-02-01 09:00:00'),"
        "(4, 'boris', '%1', '', '2023-12-01 09:00:00');").arg(m_pem, m_cyrillic)));

    QVERIFY(m_process->start());
    QVERIFY(!form()->isRegisterMode());
    QCOMPARE(form()->login(), QStringLiteral("boris"));
    QCOMPARE(form()->keyPath(), m_cyrillic);
    auto* keys = form()->findChild<QComboBox*>();
    QStringList listed;
    for (int i = 0; i < keys->count(); ++i)
        listed << keys->itemText(i);
    QCOMPARE(listed, (QStringList{QStringLiteral("Open..."), m_cyrillic, m_pem}));
}

void TestAuthorizationProcess::registration_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("point");
    QTest::addColumn<int>("pointId");

    QTest::newRow("PEM, blanks around the point") << m_pem << " 12 " << 12;
    QTest::newRow("DER") << m_der << "7" << 7;
    QTest::newRow("PKCS#8") << m_pkcs8 << "31" << 31;
    QTest::newRow("Cyrillic key path") << m_cyrillic << "5" << 5;
    QTest::newRow("point not a number") << m_pem << "12a" << 0;
    QTest::newRow("point out of range") << m_pem << "9999999999" << 0;
}

void TestAuthorizationProcess::registration()
{
    QFETCH(QString, keyPath);
    QFETCH(QString, point);
    QFETCH(int, pointId);

    QVERIFY(m_process->start());
    QSignalSpy activeUser(m_process.get(), &AuthorizationProcess::activeUserChanged);
    QSignalSpy errors(m_process.get(), &AuthorizationProcess::authError);
    // Blanks around login and password are dropped, around the key path kept.
    enter(point, QStringLiteral("  ") + cashier + QStringLiteral(" "), QStringLiteral(" ") + secret + QStringLiteral("\t"),
          keyPath);

    QCOMPARE(errors.count(), 0);
    const QString hash = witnessHash(cashier + secret, m_der);
    const QString password = witnessPassword(secret);
    QCOMPARE(password.size(), 28);
    QCOMPARE(users(QStringLiteral("userId, pointId, dealerId, currencyId, login, password, privateKey, active, "
                                  "signType, hash, userName, pointName, dealerName, passPhrase, publicKey, "
                                  "overdraft, balance")),
             QStringList{QStringLiteral("0|%1|0|643|%2|%3|%4|1|capi|%5||||||0.0|0.0")
                             .arg(QString::number(pointId), cashier, password, keyPath, hash)});

    QCOMPARE(activeUser.count(), 1);
    const UserInfo announced = activeUser.first().first().value<UserInfo>();
    QCOMPARE(announced.userId, 0);
    QCOMPARE(announced.login, cashier);
    QCOMPARE(announced.hash, hash);
    QCOMPARE(announced.privateKey, keyPath);

    QCOMPARE(commands(), QStringList{QStringLiteral("Init|AuthorizationProcess|vazoridivo|1||")});
    QVERIFY(form()->isWaitState());
    QVERIFY(form()->isWaitTimeoutPending());
}

void TestAuthorizationProcess::registrationConfirmed()
{
    QVERIFY(m_process->start());
    QSignalSpy finished(m_process.get(), &OperationFlow::processFinished);
    QSignalSpy errors(m_process.get(), &AuthorizationProcess::authError);
    QVERIFY(registerAccount(cashier, secret, m_der, 7));

    QCOMPARE(finished.count(), 1);
    QCOMPARE(errors.count(), 0);
    QVERIFY(!m_process->isActive());
    QCOMPARE(users(QStringLiteral("userId, userName, pointName, dealerName, active")),
             QStringList{QStringLiteral("7|Anna|Kiosk 12|Dealer Ltd|1")});
    QCOMPARE(commands(), QStringList{QStringLiteral("Init|AuthorizationProcess|vazoridivo|3|Success|")});
    QCOMPARE(m_handler->takenCommands().size(), 1);
    QVERIFY(!form()->isWaitState());
    QCOMPARE(form()->password(), QString());

    // The process no longer listens to the handler.
    emit m_handler->getResponse(m_handler->takenCommands().first().id, nullptr);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(users(QStringLiteral("userId")), QStringList{QStringLiteral("7")});
}

void TestAuthorizationProcess::registrationOfExistingAccount()
{
    QVERIFY(registerAccount(cashier, secret, m_pem, 7));

    m_process.reset(new AuthorizationProcess);
    QVERIFY(m_process->start());
    QVERIFY(!form()->isRegisterMode());
    button("pushButtonLeft")->click();
    QVERIFY(form()->isRegisterMode());
    QSignalSpy errors(m_process.get(), &AuthorizationProcess::authError);
    QSignalSpy activeUser(m_process.get(), &AuthorizationProcess::activeUserChanged);

    // The same key in DER is the same account.
    enter(QStringLiteral("12"), cashier, secret, m_der);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first(), (QVariantList{QStringLiteral("This user already exists"),
                                           QStringLiteral("Error create a new user")}));
    QCOMPARE(form()->password(), QString());
    QVERIFY(!form()->isButtonEnable());
    QCOMPARE(activeUser.count(), 0);
    QCOMPARE(users(QStringLiteral("userId")), QStringList{QStringLiteral("7")});

    // The same login with another password is another account.
    enter(QStringLiteral("12"), cashier, QStringLiteral("other"), m_der);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(activeUser.count(), 1);
    QCOMPARE(users(QStringLiteral("userId, login")),
             (QStringList{QStringLiteral("7|") + cashier, QStringLiteral("0|") + cashier}));
}

void TestAuthorizationProcess::registrationStoreFails()
{
    QVERIFY(SqliteCli::exec(usersFile(), QStringLiteral(
        "CREATE TRIGGER refuse_users BEFORE INSERT ON users BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    QVERIFY(m_process->start());
    QSignalSpy errors(m_process.get(), &AuthorizationProcess::authError);
    QSignalSpy activeUser(m_process.get(), &AuthorizationProcess::activeUserChanged);

    enter(QStringLiteral("12"), cashier, secret, m_pem);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(activeUser.count(), 0);
    QCOMPARE(commands(), QStringList());
    QCOMPARE(form()->password(), secret);
    QVERIFY(form()->isButtonEnable());
    QVERIFY(!form()->isWaitState());
}

void TestAuthorizationProcess::unconfirmedInit_data()
{
    QTest::addColumn<bool>("gatewayError");
    QTest::addColumn<QString>("command");

    QTest::newRow("completed without names") << false << "Init|AuthorizationProcess|vazoridivo|3|Success|";
    QTest::newRow("gateway error") << true << "Init|AuthorizationProcess|vazoridivo|4|AccessDenied|Access denied";
}

void TestAuthorizationProcess::unconfirmedInit()
{
    QFETCH(bool, gatewayError);
    QFETCH(QString, command);

    if (gatewayError) {
        FakeHandler::Answer answer;
        answer.state = CommandState::Error;
        answer.resultCode = RequestResultCode::AccessDenied;
        answer.report = QStringLiteral("Access denied");
        m_handler->setAnswer(CommandType::Init, answer);
    } else {
        FakeHandler::OperatorData data;
        data.pointName = QStringLiteral("Kiosk 12");
        data.userName = QStringLiteral("Anna");
        m_handler->setOperatorData(data);
    }

    QVERIFY(m_process->start());
    QSignalSpy finished(m_process.get(), &OperationFlow::processFinished);
    QSignalSpy errors(m_process.get(), &AuthorizationProcess::authError);
    enter(QStringLiteral("12"), cashier, secret, m_pem);
    QCOMPARE(users(QStringLiteral("userId")), QStringList{QStringLiteral("0")});
    QVERIFY(m_handler->runOnce());

    // No message of the process; the unconfirmed account is gone and the
    // form is ready for another attempt.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(errors.count(), 0);
    QVERIFY(m_process->isActive());
    QCOMPARE(users(QStringLiteral("userId")), QStringList());
    QCOMPARE(commands(), QStringList{command});
    QVERIFY(!form()->isWaitState());
    QVERIFY(!form()->isWaitTimeoutPending());
    QCOMPARE(form()->password(), QString());
    QVERIFY(!form()->isButtonEnable());
    // The password is typed again: the form gives it the keyboard.
    auto* focused = qobject_cast<QLineEdit*>(form()->focusWidget());
    QVERIFY(focused);
    QCOMPARE(focused->echoMode(), QLineEdit::Password);

    m_handler->setAnswer(CommandType::Init, FakeHandler::Answer());
    QVERIFY(registerAccount(cashier, secret, m_pem, 9));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(users(QStringLiteral("userId")), QStringList{QStringLiteral("9")});
}

void TestAuthorizationProcess::responseForAnotherCommand()
{
    QVERIFY(m_process->start());
    QSignalSpy finished(m_process.get(), &OperationFlow::processFinished);
    enter(QStringLiteral("12"), cashier, secret, m_pem);

    emit m_handler->getResponse(QStringLiteral("another-command"), nullptr);
    emit m_handler->getResponse(QString(), nullptr);
    QCOMPARE(finished.count(), 0);
    QVERIFY(form()->isWaitState());
    QCOMPARE(users(QStringLiteral("userId")), QStringList{QStringLiteral("0")});
    QCOMPARE(commands(), QStringList{QStringLiteral("Init|AuthorizationProcess|vazoridivo|1||")});

    m_handler->setOperatorData(annaOfKiosk12(7));
    QVERIFY(m_handler->runOnce());
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.first().first().toBool());
}

void TestAuthorizationProcess::timeout_data()
{
    QTest::addColumn<bool>("codeAsked");
    QTest::addColumn<QString>("told");
    QTest::newRow("no answer") << false << "Server is not responding";
    QTest::newRow("the one-time password asked")
        << true << "The gateway asked for a one-time password, and it was not entered while the sign-in waited. "
                   "Enter the password the gateway sent, then sign in again.";
}

void TestAuthorizationProcess::timeout()
{
    QFETCH(bool, codeAsked);
    QFETCH(QString, told);
    BaseWidget::setWaitSecondLength(2);
    QVERIFY(m_process->start());
    QSignalSpy errors(m_process.get(), &AuthorizationProcess::authError);
    QSignalSpy finished(m_process.get(), &OperationFlow::processFinished);
    enter(QStringLiteral("12"), cashier, secret, m_pem);
    const QString commandId = SqliteCli::value(commandFile(), QStringLiteral("SELECT id FROM commandQueue"));
    m_handler->setAwaitsDisposableCode(codeAsked);

    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(errors.first(), (QVariantList{told, QStringLiteral("Sing in error")}));
    QCOMPARE(commands(), QStringList{QStringLiteral("Init|AuthorizationProcess|vazoridivo|4|NetworkError|Command deleted")});
    QCOMPARE(users(QStringLiteral("userId")), QStringList());
    QVERIFY(!form()->isWaitState());
    QCOMPARE(form()->password(), QString());
    QVERIFY(!form()->isButtonEnable());
    QVERIFY(m_process->isActive());

    // A late answer finds nothing connected and nothing to pick up.
    emit m_handler->getResponse(commandId, nullptr);
    QVERIFY(!m_handler->runOnce());
    QCOMPARE(finished.count(), 0);
}

void TestAuthorizationProcess::timeoutKeepsFinalState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("command");

    QTest::newRow("failed") << int(CommandState::Error) << "Init|AuthorizationProcess|vazoridivo|4|AccessDenied|Access denied";
    QTest::newRow("completed") << int(CommandState::Done) << "Init|AuthorizationProcess|vazoridivo|3|AccessDenied|Access denied";
}

void TestAuthorizationProcess::timeoutKeepsFinalState()
{
    QFETCH(int, state);
    QFETCH(QString, command);

    BaseWidget::setWaitSecondLength(2);
    QVERIFY(m_process->start());
    QSignalSpy errors(m_process.get(), &AuthorizationProcess::authError);
    enter(QStringLiteral("12"), cashier, secret, m_pem);
    // The handler wrote the final state; its report never came.
    const QString commandId = SqliteCli::value(commandFile(), QStringLiteral("SELECT id FROM commandQueue"));
    QVERIFY(m_db->changeCommandState(commandId, CommandState::StateId(state), RequestResultCode::AccessDenied,
                                     QStringLiteral("Access denied")));

    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(commands(), QStringList{command});
    QCOMPARE(users(QStringLiteral("userId")), QStringList());
}

void TestAuthorizationProcess::signIn_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("same key file") << cashier << secret << m_pem << true;
    QTest::newRow("DER copy") << cashier << secret << m_der << true;
    QTest::newRow("PKCS#8 copy") << cashier << secret << m_pkcs8 << true;
    QTest::newRow("moved key") << cashier << secret << m_moved << true;
    QTest::newRow("Cyrillic key path") << cashier << secret << m_cyrillic << true;
    QTest::newRow("blanks around login and password")
        << QStringLiteral(" %1  ").arg(cashier) << QStringLiteral("\t%1 ").arg(secret) << m_pem << true;
    QTest::newRow("another key") << cashier << secret << m_other << false;
    QTest::newRow("public part only") << cashier << secret << m_publicPem << false;
    QTest::newRow("wrong password") << cashier << QStringLiteral("Пароль-2") << m_pem << false;
    QTest::newRow("login in other case") << QStringLiteral("Кассир") << secret << m_pem << false;
}

void TestAuthorizationProcess::signIn()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, keyPath);
    QFETCH(bool, accepted);

    QVERIFY(registerAccount(cashier, secret, m_pem, 7));
    m_process.reset(new AuthorizationProcess);
    QVERIFY(m_process->start());
    QCOMPARE(form()->login(), cashier);
    QCOMPARE(form()->keyPath(), m_pem);
    QSignalSpy errors(m_process.get(), &AuthorizationProcess::authError);
    QSignalSpy activeUser(m_process.get(), &AuthorizationProcess::activeUserChanged);
    QSignalSpy finished(m_process.get(), &OperationFlow::processFinished);

    enter(QString(), login, password, keyPath);

    if (!accepted) {
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first(), (QVariantList{QLatin1String(refusedKey), QStringLiteral("Sing in error")}));
        QCOMPARE(form()->password(), QString());
        QVERIFY(!form()->isButtonEnable());
        QVERIFY(!form()->isWaitState());
        QCOMPARE(activeUser.count(), 0);
        QCOMPARE(commands().size(), 1);
        QCOMPARE(users(QStringLiteral("privateKey")), QStringList{m_pem});
        return;
    }

    QCOMPARE(errors.count(), 0);
    QCOMPARE(activeUser.count(), 1);
    const UserInfo announced = activeUser.first().first().value<UserInfo>();
    QCOMPARE(announced.userId, 7);
    QCOMPARE(announced.privateKey, keyPath);
    // The key path in use is stored for the account.
    QCOMPARE(users(QStringLiteral("userId, privateKey, active")), QStringList{QStringLiteral("7|%1|1").arg(keyPath)});
    QCOMPARE(commands().size(), 2);
    QVERIFY(form()->isWaitState());

    QVERIFY(m_handler->runOnce());
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.first().first().toBool());
}

void TestAuthorizationProcess::keyFileMissing_data()
{
    QTest::addColumn<QString>("keyPath");

    QTest::newRow("no such file") << m_keyDir.filePath(QStringLiteral("gone_private.pem"));
    QTest::newRow("blank before the path") << QStringLiteral(" ") + m_pem;
    QTest::newRow("blank after the path") << m_pem + QStringLiteral(" ");
}

void TestAuthorizationProcess::keyFileMissing()
{
    QFETCH(QString, keyPath);

    QVERIFY(m_process->start());
    QSignalSpy errors(m_process.get(), &AuthorizationProcess::authError);
    enter(QStringLiteral("12"), cashier, secret, keyPath);

    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first(), (QVariantList{QStringLiteral("Private key not found in %1").arg(keyPath),
                                           QStringLiteral("Sing in error")}));
    QCOMPARE(form()->password(), QString());
    QVERIFY(!form()->isButtonEnable());
    QCOMPARE(users(QStringLiteral("userId")), QStringList());
    QCOMPARE(commands(), QStringList());
}

void TestAuthorizationProcess::closeButton()
{
    QVERIFY(m_process->start());
    QSignalSpy finished(m_process.get(), &OperationFlow::processFinished);
    enter(QStringLiteral("12"), cashier, secret, m_pem);
    QVERIFY(form()->isWaitState());

    // The close button works while the form waits, once the operator chose
    // to give up the sign-in typed.
    button("pushButtonClose")->click();
    QVERIFY(button("pushButtonKeepWaiting")->isVisibleTo(form()));
    QCOMPARE(finished.count(), 0);
    button("pushButtonCloseWithoutWaiting")->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!m_process->isActive());
    QCOMPARE(users(QStringLiteral("userId")), QStringList());
    QCOMPARE(commands(), QStringList{QStringLiteral("Init|AuthorizationProcess|vazoridivo|4|NetworkError|Command deleted")});
    QVERIFY(!m_handler->runOnce());
    QVERIFY(m_process->stop());
}

void TestAuthorizationProcess::modeButton()
{
    QVERIFY(SqliteCli::exec(usersFile(), QStringLiteral("INSERT INTO users (userId, login) VALUES (3, 'anna');")));
    QVERIFY(m_process->start());
    QVERIFY(!form()->isRegisterMode());
    button("pushButtonLeft")->click();
    QVERIFY(form()->isRegisterMode());
    QCOMPARE(form()->title(), QStringLiteral("Register new user"));
    QCOMPARE(form()->login(), QStringLiteral("anna"));
    button("pushButtonLeft")->click();
    QVERIFY(!form()->isRegisterMode());
}

void TestAuthorizationProcess::settingsButton()
{
    QCOMPARE(form()->helpId(), 60);
    QVERIFY(form()->isCloseEnabled());

    QPushButton* settings = button("pushButtonSettings");
    QVERIFY(settings);
    QVERIFY(!settings->icon().isNull());
    QVERIFY(!QPixmap(QStringLiteral(":/settings_gray.png")).isNull());
    QCOMPARE(settings->iconSize(), QSize(35, 35));
    QCOMPARE(settings->minimumSize(), QSize(35, 35));
    QCOMPARE(settings->maximumSize(), QSize(35, 35));
    QCOMPARE(settings->styleSheet(), QStringLiteral("background-color: rgb(240, 241, 242);"));
    QCOMPARE(settings->cursor().shape(), Qt::PointingHandCursor);

    QSignalSpy open(m_process.get(), &AuthorizationProcess::openSettings);
    settings->click();
    QCOMPARE(open.count(), 1);
}

// The start-up chain connects the process by signature text.
void TestAuthorizationProcess::signalSignatures()
{
    QObject receiver;
    QVERIFY(QObject::connect(m_process.get(), SIGNAL(processFinished(bool)), &receiver, SLOT(deleteLater())));
    QVERIFY(QObject::connect(m_process.get(), SIGNAL(activeUserChanged(UserInfo)), &receiver, SLOT(deleteLater())));
    QVERIFY(QObject::connect(m_process.get(), SIGNAL(authError(QString,QString)), &receiver, SLOT(deleteLater())));
    QVERIFY(QObject::connect(m_process.get(), SIGNAL(openSettings()), &receiver, SLOT(deleteLater())));
    QVERIFY(QObject::connect(m_handler.data(), SIGNAL(getResponse(QString,Response*)), m_process.get(),
                             SLOT(checkCommandResponse(QString,Response*))));
    QVERIFY(m_process->objectName() == QLatin1String("AuthorizationProcess"));
}

void TestAuthorizationProcess::secretsNotLogged()
{
    QVERIFY(registerAccount(cashier, secret, m_pem, 7));
    m_process.reset(new AuthorizationProcess);
    QVERIFY(m_process->start());
    enter(QString(), cashier, QStringLiteral("Неверный-7"), m_pem);
    enter(QString(), cashier, secret, m_der);
    QVERIFY(m_handler->runOnce());

    const QStringList lines = m_log->lines() + s_debugLines;
    QVERIFY(!lines.isEmpty());
    const QString digest = witnessPassword(secret);
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(secret), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("Неверный-7")), qPrintable(line));
        QVERIFY2(!line.contains(digest), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("PRIVATE KEY")), qPrintable(line));
    }
}

// The chain's way: started by the process manager, shown in a pop-up frame
// that takes the form and deletes it when the views close.
void TestAuthorizationProcess::throughPopupFrames()
{
    QSharedPointer<AuthorizationProcess> process(new AuthorizationProcess);
    InstanceHolder::instance()->put(QStringLiteral("Authorization"), process);
    PopupWindowManager popups;
    OperationFlowManager manager(m_db);
    manager.setViewManager(&popups);
    QSignalSpy finished(process.data(), &OperationFlow::processFinished);

    manager.startProcess(QStringLiteral("Authorization"));
    QCOMPARE(manager.currentProcess(), process.staticCast<OperationFlow>());
    QVERIFY(process->start());
    QPointer<LoginWidget> firstForm = process->loginWidget();
    QVERIFY(qobject_cast<WindowFrame*>(firstForm->window()));
    QTRY_VERIFY_WITH_TIMEOUT(firstForm->isVisible(), TestSupport::untilTheTestTimesOut);

    // A close request of the window system is the form's close button.
    firstForm->window()->close();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(finished.first().first().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(firstForm.isNull(), TestSupport::untilTheTestTimesOut);
    QVERIFY(!manager.currentProcess());

    // Started again, the process makes a new form.
    manager.startProcess(QStringLiteral("Authorization"));
    QVERIFY(process->start());
    QVERIFY(process->loginWidget());
    QPointer<LoginWidget> form = process->loginWidget();
    QTRY_VERIFY_WITH_TIMEOUT(form->isVisible(), TestSupport::untilTheTestTimesOut);
    QVERIFY(form->isRegisterMode());
    form->setPointNumber(QStringLiteral("12"));
    form->setLogin(cashier);
    form->setPassword(secret);
    form->addKeyPaths({m_pem});
    form->setKeyPath(m_pem);
    form->findChild<QPushButton*>(QStringLiteral("pushButtonMain"))->click();
    m_handler->setOperatorData(annaOfKiosk12(7));
    QVERIFY(m_handler->runOnce());
    QCOMPARE(finished.count(), 2);
    QVERIFY(finished.last().first().toBool());
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), TestSupport::untilTheTestTimesOut);
}

void TestAuthorizationProcess::formComesLaidOutInItsStyle()
{
    // As the start-up sets the skin before the form is made.
    qApp->setStyleSheet(QStringLiteral("QWidget { font-size: 19px; }"));
    QSharedPointer<AuthorizationProcess> process(new AuthorizationProcess);
    const QPointer<LoginWidget> made = process->loginWidget();
    QCOMPARE(made->findChild<QLabel*>(QStringLiteral("titleLabel"))->font().pixelSize(), 19);
    const QSize laidOut = made->size();

    // Shown for a known operator, in its frame.
    QVERIFY(SqliteCli::exec(usersFile(), QStringLiteral("INSERT INTO users (userId, login, privateKey, lastLogin) "
                                                        "VALUES (1, 'anna', '%1', '2024-01-05 10:00:00')")
                                             .arg(m_pem)));
    InstanceHolder::instance()->put(QStringLiteral("Authorization"), process);
    PopupWindowManager popups;
    OperationFlowManager manager(m_db);
    manager.setViewManager(&popups);
    manager.startProcess(QStringLiteral("Authorization"));
    QVERIFY(process->start());
    QVERIFY(QTest::qWaitForWindowExposed(made->window(), TestSupport::untilTheTestTimesOut));
    QCOMPARE(made->size(), laidOut);
    popups.closeViews();
}

QTEST_MAIN(TestAuthorizationProcess)
#include "tst_authorizationprocess.moc"
