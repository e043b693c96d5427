#include "dialogdriver.h"
#include "recordingdevices.h"
#include "starterplugins.h"
#include "windowactivations.h"

#include "archive/archlogs.h"
#include "operationflowmanager.h"
#include "popupwindowmanager.h"
#include "signin/authorizationprocess.h"
#include "signin/loginwidget.h"
#include "startup/disposablecodewindow.h"
#include "startup/initializationprocess.h"
#include "velmontmainform.h"
#include "startup/starter.h"
#include "update/checkversionprocess.h"
#include "update/updateproviderprocess.h"

#include <support/eventwaits.h>
#include <support/fakehandler/fakehandler.h>
#include <support/helpwindows.h>
#include <support/keptfiscalcheck.h>

#include <common/abstractdb.h>
#include <common/abstractsetting.h>
#include <common/instanceholder.h>
#include <common/registry.h>
#include <forms/helprequestevent.h>
#include <frontpanel/balancewidget.h>
#include <frontpanel/cashboxoperations.h>
#include <frontpanel/settingswidget.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QWindow>
#include <QtTest>

// The start-up object in this process: the program's own database and HTTP
// plug-ins, a settings file and databases in a writable folder of the test,
// and a stand-in handler whose error signals the test raises.
class TestStarter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void registryHoldsExactlyTheStartUpObjects();
    void logsDatabasesAndTimers();
    void mainTimerInterval_data();
    void mainTimerInterval();
    void pluginFolderWritableByOthersIsRefused();

    void requestErrors_data();
    void requestErrors();
    void paymentErrors_data();
    void paymentErrors();
    void aLaterErrorTakesThePlaceOfTheShownOne_data();
    void aLaterErrorTakesThePlaceOfTheShownOne();
    void theSameErrorAgainLeavesItsWindowAlone();
    void updateQuestionYesStartsTheProviderUpdate();
    void providerUpdateCallbacks();
    void oneTimeCodeIsSentToTheHandler_data();
    void oneTimeCodeIsSentToTheHandler();
    void oneTimeCodeResendAsksForANewCode();
    void closingTheCodeWindowEndsTheProgramOnceConfirmed();
    void otherCodeAnswersBlock();
    void helpRequests();
    void helpOverTheSignInFormClosesBackToIt_data();
    void helpOverTheSignInFormClosesBackToIt();
    void settingsFormDuringSignIn();

    void signInStepIsConnected();
    void refusalAtSignInGivesTheFormBack_data();
    void refusalAtSignInGivesTheFormBack();
    // The operator reads the refusal in Russian, the field named as the
    // registration form names it, whatever the gateway calls it.
    void signInRefusalNamesTheFieldsAsTheFormDoes();
    void signInErrorHasTheKeyboard_data();
    void signInErrorHasTheKeyboard();
    void signInErrorEndsWithTheSignIn_data();
    void signInErrorEndsWithTheSignIn();
    void registrationErrorGivesWayToTheNextOne();
    void escapeInTheSignInFormClosesTheErrorFirst();
    void signInWaitEndedWhileTheCodeIsAskedSaysSo();
    void providerUpdateRunsWhenSettingAbove0();
    void chainEndsInTheHandOver();
    void refusalOverTheMainWindowWaitsToBeTaken();
    void refusalWaitsUntilTheFormIsDone_data();
    void refusalWaitsUntilTheFormIsDone();
    void aPaymentErrorWaitsUntilTheFormIsDone();
    void aWindowShownKeepsOutOfTheSightOfAForm_data();
    void aWindowShownKeepsOutOfTheSightOfAForm();
    void aNetworkErrorEndsWhenTheGatewayAnswersAgain_data();
    void aNetworkErrorEndsWhenTheGatewayAnswersAgain();
    void operatorRefusedInTheMainWindowIsHeldUntilAccepted();
    void aFailedStepEndsTheProgram_data();
    void aFailedStepEndsTheProgram();

    void blockingErrorQuitsInOrder();

private:
    // Runs until the program leaves its event loop, however busy the
    // machine; false when it leaves it with a failure.
    static bool waitForQuit();
    // The sign-in step started, its form shown with the keyboard; null when
    // it did not start.
    AuthorizationProcess* startSignIn();
    // Ends the sign-in step, or the step after it, as the chain would.
    void endChainStep();
    // An account of this point whose password is "secret".
    void addKnownOperator();
    // A payment of the signed-in operator that the gateway refused for good
    // with that code and text; its number, 0 when it could not be stored.
    qlonglong storeRefusedPayment(PaymentResultCode::CodeId code, const QString& gatewayText);
    // The operator of a Velmont point in the database and active, as a
    // sign-in leaves him; false when he could not be stored.
    bool signInTheVelmontOperator();
    // The window after the hand-over with nothing over it, and the keyboard;
    // run alone, the test first ends the chain with the hand-over.
    MainFormBase* mainWindowAlone();
    // The cash box the operator opens from the window's balance, with the
    // keyboard; null when it did not open so.
    static CashBoxOperations* openCashBox(MainFormBase* window);

    QTemporaryDir m_home;
    QTemporaryDir m_plugins;
    TestSupport::FakeHandler* m_handler = nullptr;
    Starter* m_starter = nullptr;
};

namespace {

QLineEdit* passwordOf(const LoginWidget* form)
{
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
        if (field->echoMode() == QLineEdit::Password)
            return field;
    }
    return nullptr;
}

// The dialogs that run and are on screen.
QList<DialogWidget*> shownDialogs()
{
    QList<DialogWidget*> shown;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<DialogWidget*>(widget);
        if (dialog && dialog->isRunning() && dialog->isVisible())
            shown << dialog;
    }
    return shown;
}

// A window that comes up while the operator works is ended, and said.
void endTheWindowThatComes(bool& came)
{
    came = false;
    DialogDriver::whenRunning([&came](DialogWidget* over) {
        came = true;
        over->done(DialogWidget::CloseResult);
    });
}

// Presses the keys in the question as the operator does, once it has the
// keyboard; false when it never took it, and the question is then closed, so
// that a failure cannot leave it running.
bool pressInTheQuestion(DialogWidget* question, const QList<Qt::Key>& keys)
{
    const QPointer<DialogWidget> asked(question);
    if (!getsTheKeyboard(asked)) {
        if (asked)
            asked->done(DialogWidget::CloseResult);
        return false;
    }
    for (const Qt::Key key : keys)
        QTest::keyClick(QApplication::focusWidget(), key);
    return true;
}

// Whether Qt Help is in the process: it comes with the help plug-in.
bool qtHelpLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5Help");
}

} // namespace

bool TestStarter::waitForQuit()
{
    // The application's own loop: what Starter::quit() leaves. Running it
    // also lets later event loops of this test run again.
    return QCoreApplication::exec() == 0;
}

AuthorizationProcess* TestStarter::startSignIn()
{
    m_starter->showLoginForm();
    const auto process = m_starter->processManager()->currentProcess().dynamicCast<AuthorizationProcess>();
    if (!process || !process->loginWidget()
        || !QTest::qWaitForWindowActive(process->loginWidget()->window(), TestSupport::untilTheTestTimesOut))
        return nullptr;
    return process.data();
}

void TestStarter::endChainStep()
{
    const QSharedPointer<OperationFlow> process = m_starter->processManager()->currentProcess();
    m_starter->processManager()->stopCurrentProcess();
    if (process)
        QObject::disconnect(process.data(), nullptr, m_starter, nullptr);
}

void TestStarter::addKnownOperator()
{
    const QString key = m_home.filePath(QStringLiteral("anna_private.pem"));
    QFile file(key);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("-----BEGIN RSA PRIVATE KEY-----\n");
    file.close();
    UserInfo known;
    known.hash = AuthorizationProcess::userHash(QStringLiteral("anna"), QStringLiteral("secret"), key);
    if (Registry::database()->getUserInfo(known.hash, known))
        return;
    known.userId = 31;
    known.pointId = 12;
    known.currencyId = 643;
    known.login = QStringLiteral("anna");
    known.privateKey = key;
    QVERIFY(Registry::database()->addNewUser(known));
    TestSupport::FakeHandler::OperatorData confirmed;
    confirmed.dealerName = QStringLiteral("Dealer Ltd");
    confirmed.pointName = QStringLiteral("Kiosk 12");
    confirmed.userName = QStringLiteral("Anna");
    confirmed.userId = 31;
    m_handler->setOperatorData(confirmed);
}

qlonglong TestStarter::storeRefusedPayment(PaymentResultCode::CodeId code, const QString& gatewayText)
{
    // A provider the catalogue here does not know: named by its id.
    Provider provider;
    provider.providerId = QStringLiteral("101");
    const qint32 userId = m_starter->activeUser()->userId;
    const QSharedPointer<AbstractDb> db = Registry::database();
    const qlonglong ptId = db->addPayment(provider, FieldShortInfoList(), 100, 0, userId, false,
                                          PaymentStateCode::PsPrepared, PaymentResultCode::Undefined, false,
                                          QString(), 0, 0);
    if (ptId <= 0 || !db->changePaymentState(ptId, PaymentStateCode::PsPayError, code, gatewayText, userId))
        return 0;
    return ptId;
}

bool TestStarter::signInTheVelmontOperator()
{
    UserInfo user;
    user.userId = 77;
    user.pointId = 12;
    user.login = QStringLiteral("velmont-op");
    user.userName = QStringLiteral("Olga");
    user.pointName = QStringLiteral("Point 12");
    user.dealerName = QStringLiteral("OOO velmont trade");
    user.hash = QStringLiteral("0123456789abcdef0123456789abcdef");
    user.privateKey = QStringLiteral("/nowhere/op_private.pem");
    Registry::settings()->storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("0"));
    return Registry::database()->addNewUser(user) && Registry::database()->setActiveUser(77);
}

MainFormBase* TestStarter::mainWindowAlone()
{
    // Run alone, the test starts where the chain ends.
    if (!m_starter->mainWindow()) {
        if (!signInTheVelmontOperator())
            return nullptr;
        m_starter->onCheckVersionProcessFinished(true);
        if (!QTest::qWaitFor([this] { return m_starter->mainWindow(); }, TestSupport::untilTheTestTimesOut))
            return nullptr;
    }
    auto* window = qobject_cast<MainFormBase*>(m_starter->mainWindow());
    if (!window || !window->isVisible())
        return nullptr;
    window->closeViews();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, TestSupport::untilTheTestTimesOut) ? window : nullptr;
}

CashBoxOperations* TestStarter::openCashBox(MainFormBase* window)
{
    QTest::mouseClick(window->findChild<BalanceWidget*>()->findChild<QFrame*>(QStringLiteral("balanceAmounts")),
                      Qt::LeftButton);
    auto* form = qobject_cast<CashBoxOperations*>(window->views().value(0));
    return getsTheKeyboard(form) ? form : nullptr;
}

void TestStarter::initTestCase()
{
    QVERIFY(m_home.isValid() && m_plugins.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());

    QString failure;
    m_handler = StarterPlugins::prepare(m_plugins.path(), failure);
    QVERIFY2(m_handler, qPrintable(failure));

    m_starter = new Starter(qApp);
    m_starter->setPluginFolder(m_plugins.path());
    QVERIFY(m_starter->start());
}

void TestStarter::cleanup()
{
    DialogDriver::cancelAll();
    m_handler->setAwaitsDisposableCode(false);
    if (m_starter && m_starter->popupWindowManager())
        m_starter->popupWindowManager()->closeViews();
}

void TestStarter::registryHoldsExactlyTheStartUpObjects()
{
    // No window was drawn yet: of the core plug-ins only the database, which
    // the sign-in window reads, beside the test's stand-in handler.
    QStringList names = InstanceHolder::instance()->names();
    names.sort();
    QCOMPARE(names, (QStringList {QStringLiteral("Authorization"), QStringLiteral("CheckVersion"),
                                  QStringLiteral("Initialization"), QStringLiteral("UpdateProvider"),
                                  QStringLiteral("database"), QStringLiteral("handler"), QStringLiteral("settings")}));
    // Every object lives on the GUI thread, also the plug-ins whose
    // libraries were loaded on another.
    for (const QString& name : names) {
        const QSharedPointer<QObject> object = InstanceHolder::instance()->get(name);
        QVERIFY2(object, qPrintable(name));
        QVERIFY2(object->thread() == QThread::currentThread(), qPrintable(name));
    }
    QVERIFY(InstanceHolder::instance()->getAs<AuthorizationProcess>(QStringLiteral("Authorization")));
    QVERIFY(InstanceHolder::instance()->getAs<InitializationProcess>(QStringLiteral("Initialization")));
}

void TestStarter::logsDatabasesAndTimers()
{
    QVERIFY2(m_starter->startFailure().isEmpty(), qPrintable(m_starter->startFailure()));
    const QDir home(m_home.path());
    // The logs of the day the program started on, in the folder of its month
    // (the first ones: a run past midnight goes on in the next day's).
    const QDir logs(home.filePath(QStringLiteral("logs")));
    const QStringList months = logs.entryList({QStringLiteral("????_??")}, QDir::Dirs, QDir::Name);
    QVERIFY(!months.isEmpty());
    const QDir month(logs.filePath(months.first()));
    const QStringList days = month.entryList({QStringLiteral("log_??.txt")}, QDir::Files, QDir::Name);
    QVERIFY(!days.isEmpty());
    for (const QString& folder : {QStringLiteral("gate"), QStringLiteral("sql"), QStringLiteral("device")})
        QVERIFY(QFileInfo(month.filePath(folder + QLatin1Char('/') + days.first())).isFile());
    QFile log(month.filePath(days.first()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(text.contains(QStringLiteral("[bool Starter::start()]\n") + QString(64, QLatin1Char('*'))));
    QVERIFY(text.contains(QStringLiteral("Version:      3.6.3")));

    QFile updater(home.filePath(QStringLiteral("logs/databaseupdater.log")));
    QVERIFY(updater.open(QIODevice::ReadOnly));
    QVERIFY(updater.readAll().contains("Success initialize databases"));
    for (const QString& file : {QStringLiteral("users"), QStringLiteral("command"), QStringLiteral("base"), QStringLiteral("static")})
        QVERIFY(QFileInfo(home.filePath(QStringLiteral("databases/%1.dat").arg(file))).isFile());
    QVERIFY(QFileInfo(home.filePath(QStringLiteral("documents"))).isDir());
    QVERIFY(QFileInfo(home.filePath(QStringLiteral("settings.ini"))).isFile());

    // The HTTP client, the handler and its timers come once the program's
    // first window is drawn.
    QWidget first;
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first, TestSupport::untilTheTestTimesOut));
    QVERIFY(TestSupport::fireTimersDueWithin(0));
    const QSharedPointer<AbstractHttpClient> http = Registry::httpClient();
    QVERIFY(http);
    QCOMPARE(http->thread(), QThread::currentThread());
    QVERIFY(m_starter->mainTimer().isActive());
    QCOMPARE(m_starter->mainTimer().interval(), 5000);
    QVERIFY(!m_starter->balanceTimer().isActive());
    QVERIFY(!m_handler->isFullMode());
    QVERIFY(m_handler->bindCount() >= 1);
    QVERIFY(!m_handler->boundUser());
}

void TestStarter::mainTimerInterval_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("interval");
    QTest::newRow("empty") << "" << 5000;
    QTest::newRow("zero") << "0" << 5000;
    QTest::newRow("not a number") << "fast" << 5000;
    QTest::newRow("negative") << "-200" << 5000;
    QTest::newRow("set") << "1500" << 1500;
}

void TestStarter::mainTimerInterval()
{
    QFETCH(QString, setting);
    QFETCH(int, interval);
    QCOMPARE(Starter::mainTimerInterval(setting), interval);
}

void TestStarter::pluginFolderWritableByOthersIsRefused()
{
    QTemporaryDir folder;
    QVERIFY(Starter::unsafePluginFile(folder.path()).isEmpty());
    QFile library(folder.filePath(QStringLiteral("libforeign.so")));
    QVERIFY(library.open(QIODevice::WriteOnly));
    library.close();
    QVERIFY(Starter::unsafePluginFile(folder.path()).isEmpty());
    QVERIFY(library.setPermissions(library.permissions() | QFileDevice::WriteOther));
    QCOMPARE(Starter::unsafePluginFile(folder.path()), QFileInfo(library).absoluteFilePath());
    library.remove();
    QVERIFY(QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) | QFileDevice::WriteOther));
    QCOMPARE(Starter::unsafePluginFile(folder.path()), QFileInfo(folder.path()).absoluteFilePath());
}

void TestStarter::requestErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("window");
    QTest::newRow("0 success") << 0 << false;
    QTest::newRow("7 code needed") << 7 << false;
    QTest::newRow("8 network") << 8 << true;
    QTest::newRow("9 temporary") << 9 << true;
}

void TestStarter::requestErrors()
{
    QFETCH(int, code);
    QFETCH(bool, window);
    QString title;
    QString text;
    QString button;
    bool shown = false;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        shown = true;
        title = dialog->title();
        text = dialog->text();
        button = dialog->buttonText();
        DialogDriver::click(dialog, "pushButtonMain");
    });
    emit m_handler->requestResultError(RequestResultCode::CodeId(code), QStringLiteral("<b>Gateway</b> says no"));
    QVERIFY(TestSupport::fireTimersDueWithin(50));
    QCOMPARE(shown, window);
    if (window) {
        QCOMPARE(title, QStringLiteral("Error"));
        QCOMPARE(text, QStringLiteral("<b>Gateway</b> says no"));
        QCOMPARE(button, QStringLiteral("Close"));
    }
    QVERIFY(!m_handler->isStopped());
}

void TestStarter::paymentErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("question");
    QTest::newRow("1 provider not found") << 1 << true;
    QTest::newRow("3 out of limits") << 3 << true;
    QTest::newRow("5 provider disabled") << 5 << true;
    QTest::newRow("6 wrong commission") << 6 << true;
    QTest::newRow("2 wrong account") << 2 << false;
    QTest::newRow("4 not enough money") << 4 << false;
    QTest::newRow("10 request failed") << 10 << false;
}

void TestStarter::paymentErrors()
{
    QFETCH(int, code);
    QFETCH(bool, question);
    Registry::settings()->storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("0"));
    QString text;
    QString button;
    QString left;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        text = dialog->text();
        button = dialog->buttonText();
        left = dialog->leftButtonIsVisible() ? dialog->leftButtonText() : QString();
        // "No" on the question, "Close" on the error window.
        DialogDriver::click(dialog, question ? "pushButtonLeft" : "pushButtonMain");
    });
    emit m_handler->paymentResultError(PaymentResultCode::CodeId(code), QStringLiteral("Refused"));
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), TestSupport::untilTheTestTimesOut);
    if (question) {
        QCOMPARE(text, QStringLiteral("Refused\nNeed to update providers information. Update now?"));
        QCOMPARE(button, QStringLiteral("Yes"));
        QCOMPARE(left, QStringLiteral("No"));
        // Stored whatever the answer: the next start updates the providers.
        QCOMPARE(Registry::settings()->getValue(SettingKey::UpdateProvidersAtStart), QStringLiteral("1"));
        // "Yes" would start the update on a timer due well within this.
        QVERIFY(TestSupport::fireTimersDueWithin(200));
        QVERIFY(!m_starter->processManager()->currentProcess().dynamicCast<UpdateProviderProcess>());
    } else {
        QCOMPARE(text, QStringLiteral("Refused"));
        QCOMPARE(button, QStringLiteral("Close"));
        QCOMPARE(Registry::settings()->getValue(SettingKey::UpdateProvidersAtStart), QStringLiteral("0"));
    }
}

void TestStarter::aLaterErrorTakesThePlaceOfTheShownOne_data()
{
    QTest::addColumn<bool>("firstAsks");
    QTest::addColumn<bool>("laterAsks");
    QTest::addColumn<QString>("laterText");
    const QString question = QStringLiteral("Second\nNeed to update providers information. Update now?");
    QTest::newRow("error after error") << false << false << "Second";
    QTest::newRow("question after question") << true << true << question;
    QTest::newRow("question after error") << false << true << question;
    QTest::newRow("error after question") << true << false << "Second";
}

void TestStarter::aLaterErrorTakesThePlaceOfTheShownOne()
{
    QFETCH(bool, firstAsks);
    QFETCH(bool, laterAsks);
    QFETCH(QString, laterText);
    Registry::settings()->storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("0"));
    // A refusal that asks to update the providers, or one that only tells.
    auto refuse = [this](bool asks, const QString& message) {
        emit m_handler->paymentResultError(asks ? PaymentResultCode::AmountOutOfLimits
                                                : PaymentResultCode::NotEnoughMoney,
                                           message);
    };

    QWidget elsewhere;
    elsewhere.show();
    bool turnedElsewhere = firstAsks;
    QString shownText;
    bool inTheSameWindow = false;
    int windowsShown = 0;
    bool laterHadTheKeyboard = false;
    DialogDriver::whenRunning([&](DialogWidget* first) {
        // Past an error window the operator may turn to another window of
        // the program; a question holds every other window until answered.
        if (!firstAsks) {
            elsewhere.activateWindow();
            turnedElsewhere = QTest::qWaitFor([&elsewhere] { return QApplication::activeWindow() == &elsewhere; },
                                              TestSupport::untilTheTestTimesOut);
        }
        const QPointer<DialogWidget> firstWindow(first);
        DialogDriver::whenRunning([&, firstWindow](DialogWidget* later) {
            const QPointer<DialogWidget> shown(later);
            shownText = later->text();
            inTheSameWindow = later == firstWindow;
            windowsShown = shownDialogs().size();
            // The latest error is the one in sight, and it has the keyboard.
            laterHadTheKeyboard = getsTheKeyboard(shown);
            // Ended either way, so that a failure cannot leave it running.
            if (laterHadTheKeyboard)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (shown)
                shown->done(DialogWidget::CloseResult);
        });
        refuse(laterAsks, QStringLiteral("Second"));
    });
    refuse(firstAsks, QStringLiteral("First"));

    QTRY_VERIFY_WITH_TIMEOUT(!shownText.isEmpty(), TestSupport::untilTheTestTimesOut);
    QVERIFY(turnedElsewhere);
    QCOMPARE(shownText, laterText);
    QCOMPARE(inTheSameWindow, firstAsks == laterAsks);
    QCOMPARE(windowsShown, 1);
    QVERIFY(laterHadTheKeyboard);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
    QTRY_VERIFY_WITH_TIMEOUT(!DialogDriver::runningDialog(), TestSupport::untilTheTestTimesOut);
    // A question stores the provider update for the next start whatever
    // ends it; none was answered with "Yes".
    QCOMPARE(Registry::settings()->getValue(SettingKey::UpdateProvidersAtStart),
             firstAsks || laterAsks ? QStringLiteral("1") : QStringLiteral("0"));
    QVERIFY(!m_starter->processManager()->currentProcess().dynamicCast<UpdateProviderProcess>());
}

void TestStarter::theSameErrorAgainLeavesItsWindowAlone()
{
    QWidget elsewhere;
    elsewhere.show();
    bool turnedElsewhere = false;
    QPoint centred;
    QPoint placed;
    QPoint afterTheRepeat;
    QString text;
    DialogDriver::whenRunning([&](DialogWidget* error) {
        const QPointer<DialogWidget> shown(error);
        // The operator drags the error aside and turns to another window.
        const QPointer<QWidget> frame(error->window());
        centred = frame->pos();
        const QPoint grip = error->mapToGlobal(QPoint(error->width() / 2, 8));
        // As the window system hands them on: the move with the button held.
        QMouseEvent press(QEvent::MouseButtonPress, error->mapFromGlobal(grip), grip, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(error, &press);
        QMouseEvent move(QEvent::MouseMove, error->mapFromGlobal(grip + QPoint(-40, 30)), grip + QPoint(-40, 30),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(error, &move);
        QTest::mouseRelease(error, Qt::LeftButton, Qt::NoModifier, error->mapFromGlobal(grip + QPoint(-40, 30)));
        placed = frame->pos();
        elsewhere.activateWindow();
        turnedElsewhere = QTest::qWaitFor([&elsewhere] { return QApplication::activeWindow() == &elsewhere; },
                                          TestSupport::untilTheTestTimesOut);
        // The gateway says the same again: the window stays where it was put.
        emit m_handler->requestResultError(RequestResultCode::NetworkError, QStringLiteral("Network error"));
        if (!shown || !frame)
            return;
        afterTheRepeat = frame->pos();
        text = shown->text();
        shown->done(DialogWidget::CloseResult);
    });
    emit m_handler->requestResultError(RequestResultCode::NetworkError, QStringLiteral("Network error"));

    QVERIFY(turnedElsewhere);
    QCOMPARE(text, QStringLiteral("Network error"));
    QCOMPARE(placed, centred + QPoint(-40, 30));
    QCOMPARE(afterTheRepeat, placed);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
}

void TestStarter::updateQuestionYesStartsTheProviderUpdate()
{
    DialogDriver::whenRunning([](DialogWidget* dialog) { DialogDriver::click(dialog, "pushButtonMain"); });
    emit m_handler->paymentResultError(PaymentResultCode::ProviderDisabled, QStringLiteral("Disabled"));
    QTRY_VERIFY_WITH_TIMEOUT(m_starter->processManager()->currentProcess().dynamicCast<UpdateProviderProcess>(),
                             TestSupport::untilTheTestTimesOut);
    m_starter->processManager()->stopCurrentProcess();
}

void TestStarter::providerUpdateCallbacks()
{
    auto closeTheUpdate = [this] {
        const auto process = m_starter->processManager()->currentProcess().dynamicCast<UpdateProviderProcess>();
        QVERIFY(process && process->dialogWidget());
        DialogDriver::click(process->dialogWidget(), "pushButtonClose");
    };
    // Started without a request of the provider repository: no callback to call.
    m_starter->startUpdateProviders();
    closeTheUpdate();

    QList<bool> outcomes;
    m_starter->requestProviderUpdate([&outcomes](bool isSuccess) { outcomes << isSuccess; });
    closeTheUpdate();
    QCOMPARE(outcomes, QList<bool> {false});
    // The callback stays kept: an update started later reports to it too.
    m_starter->startUpdateProviders();
    closeTheUpdate();
    QCOMPARE(outcomes, (QList<bool> {false, false}));
}

void TestStarter::oneTimeCodeIsSentToTheHandler_data()
{
    QTest::addColumn<bool>("refusedBefore");
    QTest::addColumn<QString>("told");
    QTest::newRow("asked") << false << QString();
    QTest::newRow("asked again after a refused code")
        << true << "The gateway did not accept the password typed. Type the password from the message again.";
}

void TestStarter::oneTimeCodeIsSentToTheHandler()
{
    QFETCH(bool, refusedBefore);
    QFETCH(QString, told);
    const int codesBefore = m_handler->sentCodes().size();
    QString toldInTheWindow = QStringLiteral("no window");
    DialogDriver::whenRunning<DisposableCodeWindow>([&toldInTheWindow](DisposableCodeWindow* window) {
        const auto* refusal = window->findChild<QLabel*>(QStringLiteral("codeRefused"));
        toldInTheWindow = refusal && refusal->isVisibleTo(window) ? refusal->text() : QString();
        QTest::keyClicks(window->findChild<QLineEdit*>(), QStringLiteral("482913"));
        DialogDriver::click(window, "pushButtonMain");
    });
    if (refusedBefore)
        emit m_handler->disposableCodeRefused();
    emit m_handler->askDisposableCode(DisposableCodeResultCode::CodeRequested);
    QCOMPARE(toldInTheWindow, told);
    QCOMPARE(m_handler->sentCodes().size(), codesBefore + 1);
    QCOMPARE(m_handler->sentCodes().constLast(), QStringLiteral("482913"));
}

void TestStarter::oneTimeCodeResendAsksForANewCode()
{
    const int before = m_handler->codeRequests();
    const int codesSent = m_handler->sentCodes().size();
    DialogDriver::whenRunning<DisposableCodeWindow>([](DisposableCodeWindow* window) {
        for (int i = 0; i < DisposableCodeWindow::LockSeconds; ++i)
            QMetaObject::invokeMethod(window, "onTimerTick");
        DialogDriver::click(window, "pushButtonLeft");
    });
    emit m_handler->askDisposableCode(DisposableCodeResultCode::CodeRequested);
    QCOMPARE(m_handler->codeRequests(), before + 1);
    // A new code is asked for, none sent.
    QCOMPARE(m_handler->sentCodes().size(), codesSent);
}

void TestStarter::closingTheCodeWindowEndsTheProgramOnceConfirmed()
{
    // Escape asks first, and Escape in the question leads back to the
    // password; so do Tabs and Enter, which never reach the way out; the
    // close button asks again, and the operator chooses to quit by a click.
    QStringList asked;
    bool questionsHadTheKeyboard = true;
    bool backToThePassword = false;
    DialogDriver::whenRunning<DisposableCodeWindow>([&](DisposableCodeWindow* window) {
        DialogDriver::whenAnotherRuns(window, [&](DialogWidget* question) {
            asked << question->title();
            questionsHadTheKeyboard = pressInTheQuestion(question, {Qt::Key_Escape}) && questionsHadTheKeyboard;
        });
        QTest::keyClick(window->findChild<QLineEdit*>(), Qt::Key_Escape);
        backToThePassword = window->isRunning();
        DialogDriver::whenAnotherRuns(window, [&](DialogWidget* question) {
            asked << question->title();
            questionsHadTheKeyboard =
                pressInTheQuestion(question, {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return})
                && questionsHadTheKeyboard;
        });
        QTest::keyClick(window->findChild<QLineEdit*>(), Qt::Key_Escape);
        backToThePassword = backToThePassword && window->isRunning();
        DialogDriver::whenAnotherRuns(window, [&asked](DialogWidget* question) {
            asked << question->title() + QStringLiteral(" / ") + question->leftButtonText();
            DialogDriver::click(question, "pushButtonLeft");
        });
        DialogDriver::click(window, "pushButtonClose");
    });
    emit m_handler->askDisposableCode(DisposableCodeResultCode::CodeRequested);
    QCOMPARE(asked, (QStringList{QStringLiteral("Quit the program?"), QStringLiteral("Quit the program?"),
                                 QStringLiteral("Quit the program? / Quit program")}));
    QVERIFY(questionsHadTheKeyboard);
    QVERIFY(backToThePassword);
    // The quit 100 ms later: let it happen, then bring the run back.
    QVERIFY(waitForQuit());
    QVERIFY(m_handler->isStopped());
    m_handler->setStopped(false);
    QVERIFY(Registry::database()->connectDB(m_home.path() + QStringLiteral("/databases")));
}

void TestStarter::otherCodeAnswersBlock()
{
    // The blocking window quits afterwards: seen here, closed by the test.
    QString text;
    QString button;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        text = dialog->text();
        button = dialog->buttonText();
        // A second blocking request while it is open shows nothing more.
        emit m_handler->askDisposableCode(DisposableCodeResultCode::TooManyRequests);
        dialog->done(DialogWidget::MainButtonResult);
    });
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    emit m_handler->askDisposableCode(DisposableCodeResultCode::NoPhoneNumber);
    QCOMPARE(text, DisposableCodeResultCode::getCodeDescription(DisposableCodeResultCode::NoPhoneNumber)
                 + QStringLiteral("\nContact with manager for details"));
    QCOMPARE(button, QStringLiteral("Quit program"));
    // The quit 100 ms later: let it happen, then bring the run back.
    QVERIFY(waitForQuit());
    QVERIFY(m_handler->isStopped());
    m_handler->setStopped(false);
    QVERIFY(Registry::database()->connectDB(m_home.path() + QStringLiteral("/databases")));
}

void TestStarter::helpRequests()
{
    QWidget form;
    HelpRequestEvent none(-1);
    QCoreApplication::sendEvent(&form, &none);
    QVERIFY(none.isAccepted());
    QCOMPARE(helpWindows().size(), 0);
    QVERIFY(!qtHelpLoaded());

    HelpRequestEvent signIn(60);
    QCoreApplication::sendEvent(&form, &signIn);
    QCOMPARE(helpWindows().size(), 1);
    QVERIFY(qtHelpLoaded());
    QWidget* window = helpWindows().first();
    QVERIFY(window->findChild<QTextBrowser*>());
    QVERIFY(window->isVisible());
    // A second request reuses the window.
    HelpRequestEvent again(61);
    QCoreApplication::sendEvent(&form, &again);
    QCOMPARE(helpWindows().size(), 1);
}

void TestStarter::helpOverTheSignInFormClosesBackToIt_data()
{
    QTest::addColumn<QString>("wayOut");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close button") << "pushButtonClose";
    QTest::newRow("main button") << "pushButtonMain";
}

void TestStarter::helpOverTheSignInFormClosesBackToIt()
{
    QFETCH(QString, wayOut);
    m_starter->showLoginForm();
    const auto process = m_starter->processManager()->currentProcess().dynamicCast<AuthorizationProcess>();
    QVERIFY(process);
    LoginWidget* form = process->loginWidget();
    QVERIFY(form && form->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(form->window(), TestSupport::untilTheTestTimesOut));
    const QList<QLineEdit*> fields = form->findChildren<QLineEdit*>();
    QLineEdit* login = fields.at(1);
    login->setFocus();
    QTest::keyClicks(login, QStringLiteral("anna"));
    const QString title = form->title();

    // "?" of the form: the help opens in a window of its own, over the form.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonHelp")), Qt::LeftButton);
    QWidget* help = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((help = shownHelpWindow()), TestSupport::untilTheTestTimesOut);
    QPointer<QWidget> helpWindow = help->window();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), helpWindow.data(), TestSupport::untilTheTestTimesOut);
    QVERIFY(form->isVisible());

    if (wayOut == QLatin1String("Escape"))
        QTest::keyClick(help->findChild<QTextBrowser*>(), Qt::Key_Escape);
    else
        QTest::mouseClick(help->findChild<QPushButton*>(wayOut), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(helpWindow.isNull() || !helpWindow->isVisible(), TestSupport::untilTheTestTimesOut);

    // The sign-in form as it was, the operator back in its field.
    QVERIFY(form->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), form->window(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(QApplication::focusWidget(), login);
    QCOMPARE(form->login(), QStringLiteral("anna"));
    QCOMPARE(form->title(), title);
    // As the chain's end would: the sign-in step (one object for the whole
    // run) keeps no connection to the start-up object for the next case.
    m_starter->processManager()->stopCurrentProcess();
    QObject::disconnect(process.data(), nullptr, m_starter, nullptr);
}

void TestStarter::settingsFormDuringSignIn()
{
    Registry::settings()->storeValue(SettingKey::ProxyPassword, QStringLiteral("s3cret-proxy"));
    m_starter->showShortSettings();
    QList<SettingsWidget*> forms;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* form = qobject_cast<SettingsWidget*>(widget))
            forms << form;
    QCOMPARE(forms.size(), 1);
    SettingsWidget* form = forms.first();
    QVERIFY(!form->isFullSettings());
    QVERIFY(form->isVisible());
    // The secrets of the settings file never reach the form.
    for (QLineEdit* editor : form->findChildren<QLineEdit*>())
        QVERIFY(!editor->text().contains(QStringLiteral("s3cret-proxy")));

    m_starter->showShortSettings();
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += qobject_cast<SettingsWidget*>(widget) ? 1 : 0;
    QCOMPARE(count, 1);

    QPointer<SettingsWidget> watched(form);
    emit form->closeSettings();
    QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), TestSupport::untilTheTestTimesOut);
}

void TestStarter::signInStepIsConnected()
{
    m_starter->showLoginForm();
    const auto process = m_starter->processManager()->currentProcess().dynamicCast<AuthorizationProcess>();
    QVERIFY(process);
    QVERIFY(!m_handler->boundUser());
    QVERIFY(process->loginWidget() && process->loginWidget()->isVisible());

    UserInfo operatorBeingSignedIn;
    operatorBeingSignedIn.login = QStringLiteral("anna");
    emit process->activeUserChanged(operatorBeingSignedIn);
    QVERIFY(m_handler->boundUser());
    QCOMPARE(m_handler->boundUser()->login, QStringLiteral("anna"));
    QVERIFY(!m_handler->isFullMode());

    QString title;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        title = dialog->title();
        DialogDriver::click(dialog, "pushButtonMain");
    });
    emit process->authError(QStringLiteral("User not found or private key not valid. "), QStringLiteral("Sing in error"));
    QCOMPARE(title, QStringLiteral("Sing in error"));

    emit process->openSettings();
    bool settingsShown = false;
    for (QWidget* widget : QApplication::allWidgets())
        settingsShown = settingsShown || qobject_cast<SettingsWidget*>(widget);
    QVERIFY(settingsShown);
    m_starter->closeSettings();
    m_starter->processManager()->stopCurrentProcess();
}

void TestStarter::refusalAtSignInGivesTheFormBack_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("blocks");
    // What the error says, the form's fields named as it names them, then
    // the gateway's words.
    QTest::addColumn<QString>("told");
    QTest::newRow("1 wrong signature")
        << 1 << false
        << "The gateway did not accept the signature of the request: check the path to key.\nThe gateway's answer: "
           "Wrong password";
    QTest::newRow("2 wrong login or password")
        << 2 << false
        << "The gateway did not accept the login, the password or the point number, or the operator is blocked. Check "
           "them and try again.\nThe gateway's answer: Wrong password";
    QTest::newRow("3 access denied")
        << 3 << false
        << "The gateway denies access to this operator or to this point number.\nThe gateway's answer: Wrong password";
    QTest::newRow("5 unsupported client") << 5 << true << QString();
    QTest::newRow("6 server error") << 6 << true << QString();
}

void TestStarter::refusalAtSignInGivesTheFormBack()
{
    QFETCH(int, code);
    QFETCH(bool, blocks);
    QFETCH(QString, told);
    m_starter->showLoginForm();
    const auto process = m_starter->processManager()->currentProcess().dynamicCast<AuthorizationProcess>();
    QVERIFY(process);

    QString title;
    QString text;
    QString button;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        title = dialog->title();
        text = dialog->text();
        button = dialog->buttonText();
        DialogDriver::click(dialog, "pushButtonMain");
    });
    emit m_handler->requestResultError(RequestResultCode::CodeId(code), QStringLiteral("Wrong password"));
    if (blocks) {
        QCOMPARE(button, QStringLiteral("Quit program"));
        QVERIFY(waitForQuit());
        m_starter->processManager()->stopCurrentProcess();
        m_handler->setStopped(false);
        QVERIFY(Registry::database()->connectDB(m_home.path() + QStringLiteral("/databases")));
        return;
    }
    QCOMPARE(title, QStringLiteral("Sing in error"));
    QCOMPARE(text, told);
    QCOMPARE(button, QStringLiteral("Close"));
    // A blocking window's quit would come on a timer due well within this.
    QVERIFY(TestSupport::fireTimersDueWithin(150));
    QVERIFY(!m_handler->isStopped());
    QCOMPARE(m_starter->processManager()->currentProcess().data(), process.data());
    QVERIFY(process->loginWidget()->isVisible());
    m_starter->processManager()->stopCurrentProcess();
}

void TestStarter::signInRefusalNamesTheFieldsAsTheFormDoes()
{
    QTranslator russian;
    QVERIFY(russian.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    QCoreApplication::installTranslator(&russian);
    const auto uninstall = qScopeGuard([&russian] { QCoreApplication::removeTranslator(&russian); });
    m_starter->showLoginForm();
    const auto process = m_starter->processManager()->currentProcess().dynamicCast<AuthorizationProcess>();
    QVERIFY(process);
    // The field as the form names it at registration.
    QStringList captions;
    for (const QLabel* caption : process->loginWidget()->findChildren<QLabel*>())
        captions << caption->text();
    QVERIFY2(captions.contains(QStringLiteral("Номер пункта")), qPrintable(captions.join(QLatin1Char('|'))));

    QString title;
    QString text;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        title = dialog->title();
        text = dialog->text();
        DialogDriver::click(dialog, "pushButtonMain");
    });
    emit m_handler->requestResultError(RequestResultCode::AuthorizationError,
                                       QStringLiteral("Неверный логин, пароль или номер точки"));
    QCOMPARE(title, QStringLiteral("Ошибка входа"));
    QCOMPARE(text, QStringLiteral("Шлюз не принял логин, пароль или номер пункта либо оператор заблокирован. "
                                  "Проверьте их и попробуйте снова.\nОтвет шлюза: Неверный логин, пароль или номер "
                                  "точки"));
    // The form back for another try, before the next case.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), process->loginWidget()->window(),
                              TestSupport::untilTheTestTimesOut);
    m_starter->processManager()->stopCurrentProcess();
}

void TestStarter::signInErrorHasTheKeyboard_data()
{
    QTest::addColumn<bool>("windowShownMeanwhile");
    QTest::newRow("answered at once") << false;
    // Another window of the program comes up while the error is open, as a
    // help window does.
    QTest::newRow("a window shown meanwhile") << true;
}

void TestStarter::signInErrorHasTheKeyboard()
{
    QFETCH(bool, windowShownMeanwhile);
    m_starter->showLoginForm();
    const auto process = m_starter->processManager()->currentProcess().dynamicCast<AuthorizationProcess>();
    QVERIFY(process);
    LoginWidget* form = process->loginWidget();
    QVERIFY(form && form->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(form->window(), TestSupport::untilTheTestTimesOut));
    QLineEdit* password = nullptr;
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
        if (field->echoMode() == QLineEdit::Password)
            password = field;
    }
    QVERIFY(password);
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("wrong"));

    QString title;
    bool errorHadTheKeyboard = false;
    bool errorKeptTheKeyboard = !windowShownMeanwhile;
    // The error is always answered, so that a failure cannot leave it running.
    DialogDriver::whenRunning([&](DialogWidget* error) {
        const QPointer<DialogWidget> shown(error);
        title = error->title();
        errorHadTheKeyboard = getsTheKeyboard(shown);
        // A later window goes under the error, which takes the keyboard back.
        if (windowShownMeanwhile && shown)
            errorKeptTheKeyboard = takesTheKeyboardBackFromALaterWindow(shown);
        // What the operator types goes to the error, and Return closes it;
        // ended either way, so that a failure cannot leave it running.
        if (hasTheKeyboard(shown)) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (shown) {
            shown->done(DialogWidget::CloseResult);
        }
    });
    emit m_handler->requestResultError(RequestResultCode::AuthorizationError, QStringLiteral("Wrong password"));

    QCOMPARE(title, QStringLiteral("Sing in error"));
    QVERIFY(errorHadTheKeyboard);
    QVERIFY(errorKeptTheKeyboard);
    // The sign-in form as it was, the operator back in the password, nothing sent.
    QCOMPARE(form->password(), QStringLiteral("wrong"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), form->window(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(QApplication::focusWidget(), password);
    QVERIFY(!form->isWaitState());
    QCOMPARE(m_starter->processManager()->currentProcess().data(), process.data());
    m_starter->processManager()->stopCurrentProcess();
    QObject::disconnect(process.data(), nullptr, m_starter, nullptr);
}

void TestStarter::signInErrorEndsWithTheSignIn_data()
{
    QTest::addColumn<bool>("signsInAgain");
    // A refused attempt: the operator clicks into the form and signs in.
    QTest::newRow("signed in again") << true;
    // An error comes while the gateway is asked, which then confirms.
    QTest::newRow("confirmed meanwhile") << false;
}

void TestStarter::signInErrorEndsWithTheSignIn()
{
    QFETCH(bool, signsInAgain);
    addKnownOperator();
    AuthorizationProcess* process = startSignIn();
    QVERIFY(process);
    LoginWidget* form = process->loginWidget();
    QCOMPARE(form->login(), QStringLiteral("anna"));
    QLineEdit* password = passwordOf(form);
    QCOMPARE(QApplication::focusWidget(), password);

    bool errorHadTheKeyboard = false;
    bool formHadTheKeyboard = !signsInAgain;
    bool errorEnded = false;
    QPointer<DialogWidget> nextForm;
    bool nextFormHadTheKeyboard = false;
    DialogDriver::whenRunning([&](DialogWidget* error) {
        const QPointer<DialogWidget> shown(error);
        errorHadTheKeyboard = getsTheKeyboard(shown);
        if (signsInAgain) {
            // The operator turns to the form and types the password again.
            form->window()->activateWindow();
            QTest::mouseClick(password, Qt::LeftButton);
            formHadTheKeyboard = getsTheKeyboard(password);
            if (formHadTheKeyboard) {
                QTest::keyClicks(password, QStringLiteral("secret"));
                QTest::keyClick(password, Qt::Key_Return);
            }
        }
        // The gateway answers what is queued and confirms the operator: the
        // chain goes on to the version check, whose form has the keyboard.
        while (m_handler->runOnce()) {
        }
        errorEnded = !shown || !shown->isVisible();
        if (const auto check = m_starter->processManager()->currentProcess().dynamicCast<CheckVersionProcess>())
            nextForm = check->form();
        nextFormHadTheKeyboard = getsTheKeyboard(nextForm);
        // Ended here when it stays, so that a failure cannot leave it running.
        if (shown && shown->isVisible())
            DialogDriver::click(shown, "pushButtonMain");
    });
    if (signsInAgain) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("wrong"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(form->isWaitState());
        emit m_handler->requestResultError(RequestResultCode::NetworkError, QStringLiteral("Network error"));
    }

    QVERIFY(errorHadTheKeyboard);
    QVERIFY(formHadTheKeyboard);
    QVERIFY(errorEnded);
    QVERIFY(nextForm);
    QCOMPARE(nextForm->title(), QStringLiteral("Program update"));
    QVERIFY(nextFormHadTheKeyboard);
    QVERIFY(shownDialogs().isEmpty());
    QVERIFY(getsTheKeyboard(nextForm));
    endChainStep();
}

void TestStarter::registrationErrorGivesWayToTheNextOne()
{
    addKnownOperator();
    AuthorizationProcess* process = startSignIn();
    QVERIFY(process);
    LoginWidget* form = process->loginWidget();
    // The registration of an account the point already has.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonLeft")), Qt::LeftButton);
    QVERIFY(form->isRegisterMode());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), passwordOf(form));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));

    QString firstTitle;
    bool firstHadTheKeyboard = false;
    bool firstEndedWithTheMode = false;
    bool formHadTheKeyboard = false;
    QString secondTitle;
    QString secondText;
    bool secondHadTheKeyboard = false;
    bool formHasTheKeyboardBack = false;
    DialogDriver::whenRunning([&](DialogWidget* first) {
        const QPointer<DialogWidget> shown(first);
        firstTitle = first->title();
        firstHadTheKeyboard = getsTheKeyboard(shown);
        // «Enter» of the form: it turns to sign-in, and the error about the
        // registration is over.
        form->window()->activateWindow();
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonLeft")), Qt::LeftButton);
        firstEndedWithTheMode = !form->isRegisterMode() && (!shown || !shown->isVisible());
        formHadTheKeyboard = getsTheKeyboard(passwordOf(form));

        // A wrong password and Return: the error about it is shown, and
        // Escape closes that error only.
        DialogDriver::whenRunning([&](DialogWidget* second) {
            const QPointer<DialogWidget> secondShown(second);
            secondTitle = second->title();
            secondText = second->text();
            secondHadTheKeyboard = getsTheKeyboard(secondShown);
            if (secondHadTheKeyboard)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (secondShown)
                secondShown->done(DialogWidget::CloseResult);
        });
        if (formHadTheKeyboard) {
            QTest::keyClicks(passwordOf(form), QStringLiteral("nope"));
            QTest::keyClick(passwordOf(form), Qt::Key_Return);
            formHasTheKeyboardBack = getsTheKeyboard(passwordOf(form));
        }
        if (shown && shown->isVisible())
            DialogDriver::click(shown, "pushButtonMain");
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(firstTitle, QStringLiteral("Error create a new user"));
    QVERIFY(firstHadTheKeyboard);
    QVERIFY(firstEndedWithTheMode);
    QVERIFY(formHadTheKeyboard);
    QCOMPARE(secondTitle, QStringLiteral("Sing in error"));
    QCOMPARE(secondText, QStringLiteral("User not found or private key not valid. "));
    QVERIFY(secondHadTheKeyboard);
    QVERIFY(formHasTheKeyboardBack);
    // The program goes on, the sign-in form ready for another try.
    QVERIFY(!m_handler->isStopped());
    QCOMPARE(m_starter->processManager()->currentProcess().data(), static_cast<OperationFlow*>(process));
    QVERIFY(form->isVisible());
    QVERIFY(shownDialogs().isEmpty());
    QVERIFY(getsTheKeyboard(passwordOf(form)));
    endChainStep();
}

void TestStarter::escapeInTheSignInFormClosesTheErrorFirst()
{
    AuthorizationProcess* process = startSignIn();
    QVERIFY(process);
    LoginWidget* form = process->loginWidget();
    QLineEdit* password = passwordOf(form);

    bool formHadTheKeyboard = false;
    bool errorEnded = false;
    bool formKeptTheKeyboard = false;
    DialogDriver::whenRunning([&](DialogWidget* error) {
        const QPointer<DialogWidget> shown(error);
        // The operator turns to the form with the error still in sight, and
        // presses Escape to be rid of it.
        form->window()->activateWindow();
        QTest::mouseClick(password, Qt::LeftButton);
        formHadTheKeyboard = getsTheKeyboard(password);
        if (formHadTheKeyboard)
            QTest::keyClick(password, Qt::Key_Escape);
        errorEnded = !shown || !shown->isVisible();
        formKeptTheKeyboard = hasTheKeyboard(password);
        if (shown && shown->isVisible())
            DialogDriver::click(shown, "pushButtonMain");
    });
    emit m_handler->requestResultError(RequestResultCode::AuthorizationError, QStringLiteral("Wrong password"));

    QVERIFY(formHadTheKeyboard);
    QVERIFY(errorEnded);
    QVERIFY(formKeptTheKeyboard);
    // The Escape went no further: the program and its sign-in go on.
    QVERIFY(!m_handler->isStopped());
    QCOMPARE(m_starter->processManager()->currentProcess().data(), static_cast<OperationFlow*>(process));
    QVERIFY(form->isVisible());
    QVERIFY(getsTheKeyboard(password));
    endChainStep();
}

void TestStarter::signInWaitEndedWhileTheCodeIsAskedSaysSo()
{
    addKnownOperator();
    AuthorizationProcess* process = startSignIn();
    QVERIFY(process);
    LoginWidget* form = process->loginWidget();
    const int codesBefore = m_handler->sentCodes().size();

    // The operator signs in; the gateway asks for the one-time password.
    QTest::keyClicks(passwordOf(form), QStringLiteral("secret"));
    QTest::keyClick(passwordOf(form), Qt::Key_Return);
    QVERIFY(form->isWaitState());
    m_handler->setAwaitsDisposableCode(true);

    // The password window is left until the sign-in's wait ends: the error
    // says what happened, over the password window, and its «Close» takes
    // a click as the window system brings it. The password window stays,
    // and the operator enters the password after all.
    QString title;
    QString text;
    bool closedByAClick = false;
    bool backToThePassword = false;
    DialogDriver::whenRunning<DisposableCodeWindow>([&](DisposableCodeWindow* codeWindow) {
        const QPointer<DisposableCodeWindow> asked(codeWindow);
        DialogDriver::whenAnotherRuns(codeWindow, [&](DialogWidget* error) {
            const QPointer<DialogWidget> shown(error);
            title = error->title();
            text = error->text();
            auto* close = error->findChild<QPushButton*>(QStringLiteral("pushButtonMain"));
            QObject::connect(close, &QPushButton::clicked, [&closedByAClick] { closedByAClick = true; });
            const QPointer<QWindow> window(error->window()->windowHandle());
            if (QTest::qWaitFor([window] { return !window || window->isExposed(); }, TestSupport::untilTheTestTimesOut)
                && window && shown)
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                                  window->mapFromGlobal(close->mapToGlobal(close->rect().center())));
            if (!closedByAClick && shown)
                shown->done(DialogWidget::CloseResult);
        });
        emit form->waitTimeout();
        backToThePassword = asked && asked->isRunning() && getsTheKeyboard(asked);
        if (!asked)
            return;
        QTest::keyClicks(asked->findChild<QLineEdit*>(), QStringLiteral("4321"));
        DialogDriver::click(asked, "pushButtonMain");
    });
    emit m_handler->askDisposableCode(DisposableCodeResultCode::CodeRequested);

    QCOMPARE(title, QStringLiteral("Sing in error"));
    QCOMPARE(text, QStringLiteral("The gateway asked for a one-time password, and it was not entered while the "
                                  "sign-in waited. Enter the password the gateway sent, then sign in again."));
    QVERIFY(closedByAClick);
    QVERIFY(backToThePassword);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_handler->sentCodes().size(), codesBefore + 1);
    QCOMPARE(m_handler->sentCodes().constLast(), QStringLiteral("4321"));
    // The form is ready for the sign-in again.
    QVERIFY(!form->isWaitState());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), form->window(), TestSupport::untilTheTestTimesOut);
    m_starter->processManager()->stopCurrentProcess();
    QObject::disconnect(process, nullptr, m_starter, nullptr);
}

void TestStarter::providerUpdateRunsWhenSettingAbove0()
{
    Registry::settings()->storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("1"));
    m_starter->onCheckVersionProcessFinished(true);
    QVERIFY(m_starter->processManager()->currentProcess().dynamicCast<UpdateProviderProcess>());
    m_starter->processManager()->stopCurrentProcess();
}

void TestStarter::chainEndsInTheHandOver()
{
    QVERIFY(signInTheVelmontOperator());
    // A fiscal check the register left unknown before the program stopped.
    QVERIFY(Registry::database()->keepFiscalCheck(TestSupport::keptCheck(5, 77, 7, 12)));
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    fiscal->settlement = DeviceCore::FiscalPrinterDevice::CheckOutcome::Issued;
    fiscal->shown = {7, 13};

    // After the version check: no provider update, the initialization, the hand-over.
    m_starter->onCheckVersionProcessFinished(true);
    QVERIFY(m_starter->processManager()->currentProcess().dynamicCast<InitializationProcess>());
    QTRY_VERIFY_WITH_TIMEOUT(m_starter->mainWindow(), TestSupport::untilTheTestTimesOut);

    // The dealer's name chose the Velmont edition.
    auto* window = qobject_cast<VelmontMainForm*>(m_starter->mainWindow());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->windowTitle().contains(QStringLiteral("Operator: Olga (77)")));
    QVERIFY(m_starter->balanceTimer().isActive());
    QCOMPARE(m_starter->balanceTimer().interval(), 300000);
    QVERIFY(m_handler->isFullMode());
    QCOMPARE(m_handler->boundUser()->login, QStringLiteral("velmont-op"));
    QCOMPARE(m_starter->activeUser()->userId, 77);

    // The register settled the check as the program started, once its state
    // read told that it answers.
    QCOMPARE(fiscal->calls, (QStringList{QStringLiteral("queryPrinterState"), QStringLiteral("settleCheck 7 12")}));
    qint32 session = 0;
    qint32 receipt = 0;
    QVERIFY(Registry::database()->getFiscalPayment(5, 77, session, receipt));
    QCOMPARE(receipt, 13);
    QCOMPARE(window->views().size(), 1);
    auto* notice = qobject_cast<DialogWidget*>(window->views().first());
    QVERIFY(notice);
    QCOMPARE(notice->text(), QStringLiteral("The fiscal check of payment No. 5 was issued."));
    notice->findChild<QPushButton*>(QStringLiteral("pushButtonMain"))->click();
    QVERIFY(window->views().isEmpty());
    DeviceCore::DevicesManager::instance()->setDefaultPrinter({});

    // Process widgets now go to the main window.
    auto* form = new QLabel(QStringLiteral("a process form"));
    QVERIFY(!m_starter->processManager()->currentProcess());
    m_starter->processManager()->startProcess(QStringLiteral("Initialization"));
    emit m_starter->processManager()->currentProcess()->pushProcessWidget(form);
    QCOMPARE(window->views(), (QList<QWidget*>{form}));
    m_starter->processManager()->stopCurrentProcess();
}

void TestStarter::refusalOverTheMainWindowWaitsToBeTaken()
{
    // The main window of the hand-over, no form over it, its payments
    // history open.
    MainFormBase* window = mainWindowAlone();
    QVERIFY(window);
    auto* pages = window->findChild<QStackedWidget*>(QStringLiteral("pages"));
    QVERIFY(pages);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("paymentReport")), Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 1);
    QWidget* focusedBefore = QApplication::focusWidget();
    QVERIFY(focusedBefore && window->isAncestorOf(focusedBefore) && focusedBefore->isVisible());
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("windowsNotice"));
    QVERIFY(notice);

    // The gateway refuses a payment sent in the background: its words in a
    // window of their own, which comes without the keyboard and says how to
    // take it; the notice counts it. The key it names takes it, and Escape
    // then closes it and reaches nothing under it.
    QString text;
    QString note;
    QString counted;
    bool keyboardStayed = false;
    bool refusalTaken = false;
    bool countedNoMore = false;
    DialogDriver::whenRunning([&](DialogWidget* refusal) {
        const QPointer<DialogWidget> shown(refusal);
        text = refusal->text();
        // The window system's activation at the window's show, and what the
        // program does in answer, are over by the event loop's next pass.
        keyboardStayed = TestSupport::fireTimersDueWithin(0) && QApplication::activeWindow() == window
                         && QApplication::focusWidget() == focusedBefore;
        note = shown ? DialogDriver::untakenNote(shown) : QString();
        counted = notice->isHidden() ? QString() : notice->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        refusalTaken = getsTheKeyboard(shown);
        countedNoMore = notice->isHidden();
        if (refusalTaken)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (shown)
            shown->done(DialogWidget::CloseResult);
    });
    const qlonglong ptId = storeRefusedPayment(PaymentResultCode::WrongAccount, QStringLiteral("Subscriber not found"));
    QVERIFY(ptId > 0);
    emit m_handler->paymentRefused(ptId, m_starter->activeUser()->userId);

    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(text, QStringLiteral("The gateway refused payment No. %1 (101, 100.00). It is named above today's "
                                  "payments until its money is returned to the customer or it is repeated.\n"
                                  "The gateway's answer: Subscriber not found")
                       .arg(ptId));
    QVERIFY(keyboardStayed);
    QCOMPARE(note, QStringLiteral("To turn to this window, press F2 or click the window."));
    QCOMPARE(counted, QStringLiteral("Windows the program opened on its own wait for the operator: 1. To turn to "
                                     "the window, press F2 or click it."));
    QVERIFY(refusalTaken);
    QVERIFY(countedNoMore);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(pages->currentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(window),
                              TestSupport::untilTheTestTimesOut);
    QCOMPARE(QApplication::focusWidget(), focusedBefore);
}

void TestStarter::refusalWaitsUntilTheFormIsDone_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("asked");
    QTest::newRow("refused") << int(PaymentResultCode::WrongAccount) << "Payment refused" << "";
    QTest::newRow("catalogue behind") << int(PaymentResultCode::AmountOutOfLimits) << "Error"
                                      << "\nNeed to update providers information. Update now?";
}

void TestStarter::refusalWaitsUntilTheFormIsDone()
{
    QFETCH(int, code);
    QFETCH(QString, title);
    QFETCH(QString, asked);
    Registry::settings()->storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("0"));
    MainFormBase* window = mainWindowAlone();
    QVERIFY(window);
    const qint32 userId = m_starter->activeUser()->userId;
    const qlonglong ptId = storeRefusedPayment(PaymentResultCode::CodeId(code), QStringLiteral("Refused"));
    QVERIFY(ptId > 0);
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("refusedNotice"));
    QVERIFY(notice);
    // Whether the notice names the payment; it names those refused before
    // too.
    const auto named = [notice, ptId] {
        return !notice->isHidden()
               && QTextDocumentFragment::fromHtml(notice->text()).toPlainText().contains(
                   QStringLiteral("No. %1 (").arg(ptId));
    };

    bool windowOverTheForm = false;
    endTheWindowThatComes(windowOverTheForm);

    // The operator types an amount into the cash box, key by key, while the
    // gateway's refusal of an earlier payment comes, and comes again.
    CashBoxOperations* form = openCashBox(window);
    QVERIFY(form);
    // Into whatever has the keyboard, as keys arrive; false when nothing has it.
    const auto type = [](const QString& keys) {
        for (const QChar key : keys) {
            if (!QApplication::focusWidget())
                return false;
            QTest::keyClicks(QApplication::focusWidget(), QString(key));
        }
        return true;
    };
    QVERIFY(type(QStringLiteral("1")));
    emit m_handler->paymentRefused(ptId, userId);
    // Told above today's payments at once, the form keeping the keyboard.
    QTRY_VERIFY_WITH_TIMEOUT(named(), TestSupport::untilTheTestTimesOut);
    QVERIFY(type(QStringLiteral("0")));
    emit m_handler->paymentRefused(ptId, userId);
    QVERIFY(TestSupport::fireTimersDueWithin(0));
    QVERIFY(type(QStringLiteral("3")));
    QVERIFY(!windowOverTheForm);
    QVERIFY(hasTheKeyboard(form));
    QCOMPARE(form->findChild<QDoubleSpinBox*>(QStringLiteral("cashInAmount"))->text(), QStringLiteral("103"));
    DialogDriver::cancelAll();

    // The form done, the window comes, once.
    QString shownTitle;
    QString shownText;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        shownTitle = dialog->title();
        shownText = dialog->text();
        DialogDriver::click(dialog, asked.isEmpty() ? "pushButtonMain" : "pushButtonLeft");
    });
    window->closeViews();
    QTRY_VERIFY_WITH_TIMEOUT(!shownText.isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(shownTitle, title);
    QCOMPARE(shownText, QStringLiteral("The gateway refused payment No. %1 (101, 100.00). It is named above "
                                       "today's payments until its money is returned to the customer or it is "
                                       "repeated.\nThe gateway's answer: Refused")
                                .arg(ptId)
                            + asked);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
    QVERIFY(TestSupport::fireTimersDueWithin(200));
    QVERIFY(!DialogDriver::runningDialog());
    QVERIFY(!m_starter->processManager()->currentProcess().dynamicCast<UpdateProviderProcess>());

    // Its money returned, the payment is named no more.
    QVERIFY(named());
    QVERIFY(Registry::database()->changePaymentState(ptId, PaymentStateCode::PsReturned, PaymentResultCode::CodeId(code),
                                                     QStringLiteral("Refused"), userId));
    emit m_handler->paymentsChanged();
    QTRY_VERIFY_WITH_TIMEOUT(!named(), TestSupport::untilTheTestTimesOut);
}

void TestStarter::aPaymentErrorWaitsUntilTheFormIsDone()
{
    Registry::settings()->storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("0"));
    MainFormBase* window = mainWindowAlone();
    QVERIFY(window);

    bool windowTookKeys = false;
    endTheWindowThatComes(windowTookKeys);

    // The operator types an amount into the cash box, key by key, while the
    // gateway's error that asks to update the providers comes.
    CashBoxOperations* form = openCashBox(window);
    QVERIFY(form);
    auto* amount = form->findChild<QDoubleSpinBox*>(QStringLiteral("cashInAmount"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), amount, TestSupport::untilTheTestTimesOut);
    QTest::keyClick(amount, Qt::Key_1);
    emit m_handler->paymentResultError(PaymentResultCode::AmountOutOfLimits, QStringLiteral("Out of limits"));
    QVERIFY(TestSupport::fireTimersDueWithin(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
    QCOMPARE(amount->text(), QStringLiteral("103"));
    // Enter goes on to the name of who brought the cash: it acts on the form.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form->findChild<QLineEdit*>(QStringLiteral("cashInInspector")));
    QVERIFY(!windowTookKeys);
    QVERIFY(m_starter->windowGate()->holdsWindows());
    DialogDriver::cancelAll();

    // Escape closes the form, and then the question comes.
    QString text;
    DialogDriver::whenRunning([&text](DialogWidget* question) {
        text = question->text();
        DialogDriver::click(question, "pushButtonLeft");
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(window->views().isEmpty(), TestSupport::untilTheTestTimesOut);
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(text, QStringLiteral("Out of limits\nNeed to update providers information. Update now?"));
    QCOMPARE(Registry::settings()->getValue(SettingKey::UpdateProvidersAtStart), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
    QVERIFY(!m_starter->windowGate()->holdsWindows());
}

void TestStarter::aWindowShownKeepsOutOfTheSightOfAForm_data()
{
    QTest::addColumn<bool>("refusal");
    QTest::newRow("password window") << false;
    QTest::newRow("refusal") << true;
}

void TestStarter::aWindowShownKeepsOutOfTheSightOfAForm()
{
    QFETCH(bool, refusal);
    MainFormBase* window = mainWindowAlone();
    QVERIFY(window);
    const int codesBefore = m_handler->sentCodes().size();

    // The window comes beside the work. The operator opens the cash box
    // before he takes it: the window goes out of the form's sight, and its
    // key takes nothing meanwhile; the form used and done, the window is
    // back where it stood, still waiting for him, until he answers it.
    QPoint placed;
    bool outOfSight = false;
    bool keysInTheForm = false;
    bool waitedMeanwhile = false;
    QPoint back;
    bool taken = false;
    bool answered = false;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        const QPointer<DialogWidget> shown(dialog);
        const QPointer<QWidget> frame(dialog->window());
        placed = frame->pos();
        const QPointer<CashBoxOperations> form(openCashBox(window));
        outOfSight = form && turnsVisible(frame, false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25"));
        keysInTheForm = form && hasTheKeyboard(form)
                        && form->findChild<QDoubleSpinBox*>(QStringLiteral("cashInAmount"))->text() == "25";
        waitedMeanwhile = shown && !DialogDriver::untakenNote(shown).isEmpty();
        window->closeViews();
        if (turnsVisible(frame, true))
            back = frame->pos();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        taken = getsTheKeyboard(shown);
        if (!shown)
            return;
        if (auto* codeWindow = qobject_cast<DisposableCodeWindow*>(shown))
            QTest::keyClicks(codeWindow->findChild<QLineEdit*>(), QStringLiteral("5150"));
        DialogDriver::click(shown, "pushButtonMain");
        answered = true;
    });
    if (refusal)
        emit m_handler->paymentRefused(storeRefusedPayment(PaymentResultCode::WrongAccount,
                                                           QStringLiteral("Subscriber not found")),
                                       m_starter->activeUser()->userId);
    else
        emit m_handler->askDisposableCode(DisposableCodeResultCode::CodeRequested);

    QTRY_VERIFY_WITH_TIMEOUT(!placed.isNull(), TestSupport::untilTheTestTimesOut);
    QVERIFY(outOfSight);
    QVERIFY(keysInTheForm);
    QVERIFY(waitedMeanwhile);
    QCOMPARE(back, placed);
    QVERIFY(taken);
    QVERIFY(answered);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
    if (!refusal) {
        QTRY_COMPARE_WITH_TIMEOUT(m_handler->sentCodes().size(), codesBefore + 1, TestSupport::untilTheTestTimesOut);
        QCOMPARE(m_handler->sentCodes().constLast(), QStringLiteral("5150"));
    }
}

void TestStarter::aNetworkErrorEndsWhenTheGatewayAnswersAgain_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("waiting at the gate") << false;
}

void TestStarter::aNetworkErrorEndsWhenTheGatewayAnswersAgain()
{
    QFETCH(bool, shown);
    MainFormBase* window = mainWindowAlone();
    QVERIFY(window);
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("windowsNotice"));
    QVERIFY(notice);
    // The gateway cannot be reached, as the handler tells it: the error,
    // then what the request showed.
    const auto unreachable = [this] {
        emit m_handler->requestResultError(RequestResultCode::NetworkError, QStringLiteral("Network error"));
        m_handler->setGatewayReachable(false);
    };

    // The operator works in the cash box, the error's window waiting for him
    // out of its sight or at the gate; once the gateway answers again, the
    // window goes: the form, opened and done, ends nothing of it.
    bool stayedThroughTheForm = false;
    bool endedByItself = false;
    bool cameAfter = false;
    if (shown) {
        DialogDriver::whenRunning([&](DialogWidget* dialog) {
            const QPointer<DialogWidget> error(dialog);
            if (openCashBox(window)) {
                window->closeViews();
                stayedThroughTheForm = turnsVisible(error, true);
            }
            m_handler->setGatewayReachable(true);
            endedByItself = QTest::qWaitFor([error] { return !error || !error->isVisible(); },
                                            TestSupport::untilTheTestTimesOut);
            if (error && error->isRunning())
                error->done(DialogWidget::CloseResult);
        });
        unreachable();
        QTRY_VERIFY_WITH_TIMEOUT(stayedThroughTheForm || endedByItself, TestSupport::untilTheTestTimesOut);
    } else {
        QVERIFY(openCashBox(window));
        unreachable();
        QVERIFY(TestSupport::fireTimersDueWithin(0));
        stayedThroughTheForm = m_starter->windowGate()->holdsWindows() && !notice->isHidden();
        endTheWindowThatComes(cameAfter);
        m_handler->setGatewayReachable(true);
        window->closeViews();
        QVERIFY(TestSupport::fireTimersDueWithin(0));
        endedByItself = !m_starter->windowGate()->holdsWindows();
    }

    QVERIFY(stayedThroughTheForm);
    QVERIFY(endedByItself);
    QVERIFY(!cameAfter);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
    QTRY_VERIFY_WITH_TIMEOUT(notice->isHidden(), TestSupport::untilTheTestTimesOut);
    QVERIFY(!DialogDriver::runningDialog());
    DialogDriver::cancelAll();
}

void TestStarter::operatorRefusedInTheMainWindowIsHeldUntilAccepted()
{
    MainFormBase* window = mainWindowAlone();
    QVERIFY(window);
    const UserInfo* user = m_starter->activeUser();
    const auto* held = window->findChild<QLabel*>(QStringLiteral("heldNotice"));
    QVERIFY(held);
    // A refusal of the login or password says how to give the right ones.
    const QString outlook = QStringLiteral("They go as soon as the gateway accepts a request of the operator again; "
                                           "the balance is asked for every five minutes. If the operator's login or "
                                           "password has changed, the operator signs in again with the right ones: "
                                           "close the program, start it again and, for a new password, register "
                                           "with it (\"Register\" on the sign-in form).");

    // The handler holds the operator back and tells the refusal: the window
    // and the notice say the same of what happens, and the program goes on
    // until the gateway accepts the operator again, when the window closes.
    QString title;
    QString text;
    QString button;
    QString toldAbove;
    bool closedByItself = false;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        const QPointer<DialogWidget> shown(dialog);
        title = dialog->title();
        text = dialog->text();
        button = dialog->buttonText();
        if (QTest::qWaitFor([held] { return !held->isHidden(); }, TestSupport::untilTheTestTimesOut))
            toldAbove = held->text();
        // What the window system says of the window's coming reaches it
        // before the gateway's acceptance, as it would on the point's screen.
        QCoreApplication::processEvents();
        Registry::database()->removeCachedId(user->userId);
        emit m_handler->paymentsChanged();
        closedByItself = QTest::qWaitFor([shown] { return !shown || !shown->isVisible(); },
                                         TestSupport::untilTheTestTimesOut);
        if (shown && shown->isVisible())
            DialogDriver::click(shown, "pushButtonMain");
    });
    Registry::database()->addCachedId(user->userId, RequestResultCode::AuthorizationError);
    emit m_handler->paymentsChanged();
    emit m_handler->requestResultError(RequestResultCode::AuthorizationError, QStringLiteral("Key revoked"));

    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(title, QStringLiteral("Operator refused"));
    QCOMPARE(text, QStringLiteral("The gateway refused operator %1 (Authorization refused: wrong login, password or "
                                  "point, or the operator is blocked, code 2): the operator's payments are held "
                                  "back. %2\nThe gateway's answer: Key revoked")
                       .arg(user->login, outlook));
    QCOMPARE(button, QStringLiteral("Close"));
    QVERIFY2(toldAbove.endsWith(outlook), qPrintable(toldAbove));
    QVERIFY(closedByItself);
    QTRY_VERIFY_WITH_TIMEOUT(held->isHidden(), TestSupport::untilTheTestTimesOut);
    QVERIFY(TestSupport::fireTimersDueWithin(200));
    QVERIFY(!m_handler->isStopped());
    QVERIFY(m_starter->mainWindow());
}

void TestStarter::aFailedStepEndsTheProgram_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("sign-in") << "onAuthorizationProcessFinished";
    QTest::newRow("version check") << "onCheckVersionProcessFinished";
    QTest::newRow("provider update") << "onUpdateProviderProcessFinished";
    QTest::newRow("initialization") << "onInitializationProcessFinished";
}

void TestStarter::aFailedStepEndsTheProgram()
{
    QFETCH(QString, step);
    QTimer::singleShot(0, m_starter, [this, step] {
        QMetaObject::invokeMethod(m_starter, step.toLatin1().constData(), Q_ARG(bool, false));
    });
    QVERIFY(waitForQuit());
    QVERIFY(m_handler->isStopped());
    // Back to a running program for the next case.
    m_handler->setStopped(false);
    QVERIFY(Registry::database()->connectDB(m_home.path() + QStringLiteral("/databases")));
}

void TestStarter::blockingErrorQuitsInOrder()
{
    // Over the main window the window comes through the window gate, on a
    // later pass of the event loop; the program ends once it is closed.
    QString text;
    bool stoppedWhileShown = true;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        text = dialog->text();
        stoppedWhileShown = m_handler->isStopped();
        DialogDriver::click(dialog, "pushButtonMain");
    });
    emit m_handler->askDisposableCode(DisposableCodeResultCode::TooManyRequests);
    QVERIFY(waitForQuit());
    QCOMPARE(text, QStringLiteral("Too many one-time password requests\nContact with manager for details"));
    QVERIFY(!stoppedWhileShown);
    QVERIFY(m_handler->isStopped());
    // The databases are closed and the archiving thread has ended.
    QStringList logins;
    QStringList keys;
    QVERIFY(!Registry::database()->getRegistredUsers(logins, keys));
    auto* archiving = m_starter->findChild<ArchLogs*>();
    QVERIFY(archiving);
    QVERIFY(archiving->isFinished());
    delete m_starter;
    m_starter = nullptr;
}

QTEST_MAIN(TestStarter)
#include "tst_starter.moc"
