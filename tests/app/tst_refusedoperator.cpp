// An operator the gateway refuses, as operators meet it: the real sign-in
// process and form, the real gateway handler, database worker and HTTP client
// against the fake gateway on loopback, and the real main window.
#include "handlerwindow.h"
#include "signin/authorizationprocess.h"
#include "signin/loginwidget.h"

#include <handlerfixture.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>
#include <support/testclock/testclock.h>
#include <support/typedkeys.h>

#include <forms/fieldview.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>

#include <common/commonmetatypes.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using HandlerWindow::MainWindow;
using HandlerWindow::RegisteredHandler;

namespace {

const QString annasPassword = QStringLiteral("anna-pass");

const char heldBoris[] =
    "Payments of operator boris are held back: the gateway refused the operator (Access denied for this operator or "
    "point, code 3). Waiting to be sent: 2. They are sent again at the next start of the program, or sooner if the "
    "gateway accepts a request of the operator already on its way.";
// Blocked at the gateway: told in the program's words for code 2, never in
// the gateway's own, with what to do when her login or password changed.
QString heldAnna(int waiting)
{
    return QStringLiteral("Payments of operator anna are held back: the gateway refused the operator (Authorization "
                          "refused: wrong login, password or point, or the operator is blocked, code 2). Waiting to "
                          "be sent: %1. They go as soon as the gateway accepts a request of the operator again; the "
                          "balance is asked for every five minutes. If the operator's login or password has "
                          "changed, the operator signs in again with the right ones: close the program, start it "
                          "again and, for a new password, register with it (\"Register\" on the sign-in form).")
        .arg(waiting);
}

QLineEdit* fieldEditor(LoginWidget* form, const QString& caption)
{
    for (FieldView* view : form->findChildren<FieldView*>()) {
        if (view->caption() == caption)
            return qobject_cast<QLineEdit*>(view->inputWidget());
    }
    return nullptr;
}

// Types the text into the form's field key by key.
bool type(LoginWidget* form, const QString& caption, const QString& text)
{
    QLineEdit* field = fieldEditor(form, caption);
    if (!field)
        return false;
    field->setFocus();
    TestSupport::typeKeys(field, text);
    return field->text() == text;
}

QLineEdit* passwordField(LoginWidget* form)
{
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
        if (field->echoMode() == QLineEdit::Password)
            return field;
    }
    return nullptr;
}

// Types the password key by key and presses the form's main button.
bool signIn(LoginWidget* form)
{
    QLineEdit* password = passwordField(form);
    auto* button = form->findChild<QPushButton*>(QStringLiteral("pushButtonMain"));
    if (!password || !button)
        return false;
    password->setFocus();
    TestSupport::typeKeys(password, annasPassword);
    if (!button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// The sign-in as the start-up runs it: the account it announces is bound to
// the handler, without payment sending, while the gateway confirms it.
struct SignInRun
{
    explicit SignInRun(PelmoraHandler* handler)
    {
        QObject::connect(&process, &AuthorizationProcess::activeUserChanged, &process, [this, handler](UserInfo info) {
            bound = info;
            handler->bindUser(&bound, false);
        });
    }
    // Starts the process and shows its form.
    bool start()
    {
        if (!process.start())
            return false;
        form()->show();
        return QTest::qWaitForWindowExposed(form(), TestSupport::untilTheTestTimesOut);
    }
    LoginWidget* form() const { return process.loginWidget(); }

    AuthorizationProcess process;
    UserInfo bound;
};

} // namespace

class TestRefusedOperator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedSignInThenSignInSendsThePayments();
    void operatorWhoStaysRefusedIsHeldAndTold();
    // The gateway changed her password: her payment and her sign-in with
    // the old one are refused; registered with the new one, she is let
    // through at once and her payment goes with the next cycle.
    void registeredWithTheNewPasswordSendsTheHeldPaymentAtOnce();

private:
    QTemporaryDir m_keyReaderFolder;
};

void TestRefusedOperator::initTestCase()
{
    registerCommonMetaTypes();
    // The sign-in reads the operator's key through the program's key reader.
    QVERIFY(m_keyReaderFolder.isValid());
    QVERIFY(TestSupport::registerKeyReader(m_keyReaderFolder.path()));
    // Before the first database connection: the databases' clock is the program's.
    QVERIFY(TestClock::install());
}

void TestRefusedOperator::init()
{
    // The day's middle, whenever the test runs: the payments it takes stay
    // in today's list.
    TestClock::set(QDateTime(QDate::currentDate(), QTime(12, 0)));
}

void TestRefusedOperator::cleanup()
{
    TestClock::release();
}

void TestRefusedOperator::refusedSignInThenSignInSendsThePayments()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    RegisteredHandler registered(f.handler);
    const UserInfo& anna = f.addOperator(11, QStringLiteral("anna"));
    // The account as the sign-in finds it: by what is typed and the key.
    const QString hash = AuthorizationProcess::userHash(anna.login, annasPassword, anna.privateKey);
    QVERIFY(f.exec(QStringLiteral("users"), QStringLiteral("UPDATE users SET hash='%1' WHERE userId=11").arg(hash)));

    SignInRun run(f.handler);
    QSignalSpy finished(&run.process, &OperationFlow::processFinished);
    QSignalSpy requestErrors(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));
    QVERIFY(run.start());
    LoginWidget* form = run.form();
    QCOMPARE(form->login(), anna.login);
    QCOMPARE(form->keyPath(), anna.privateKey);

    // The gateway refuses the sign-in once: the operator is told, and may
    // try again.
    f.gateway.answerNextWithResult(1, RequestResultCode::AccessDenied);
    QVERIFY(signIn(form));
    QVERIFY(f.tick(1));
    QCOMPARE(requestErrors.count(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!form->isWaitState());
    QVERIFY(f.db->hasCachedId(11));

    // Accepted at the next attempt: the sign-in ends and she is off the list.
    QVERIFY(signIn(form));
    QVERIFY(f.tick(1));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!f.db->hasCachedId(11));

    // The start-up goes on with payment sending and the main window, which
    // holds nothing back.
    f.handler->bindUser(&run.bound, true);
    MainWindow main;
    QVERIFY(main.open(f.db, &run.bound));
    QVERIFY(main.heldNotice());
    QVERIFY(!main.heldNotice()->isVisible());

    // A payment she takes is registered with the gateway.
    const qlonglong ptId = f.storePayment(11);
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
    QVERIFY(f.gateway.findPayment(anna.pointId, anna.login, ptId));
    main.refresh();
    QVERIFY(!main.heldNotice()->isVisible());
}

void TestRefusedOperator::operatorWhoStaysRefusedIsHeldAndTold()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    RegisteredHandler registered(f.handler);
    f.addOperator(12, QStringLiteral("boris"), 78);
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    UserInfo anna = f.operatorInfo(11);

    // Payments boris took earlier at this point are refused by the gateway.
    const QList<qlonglong> ofBoris{f.storePayment(12), f.storePayment(12, 51.0, 1.0)};
    f.gateway.answerNextWithResult(1, RequestResultCode::AccessDenied);
    QVERIFY(f.tick(1));
    QVERIFY(f.db->hasCachedId(12));
    // Hers go on.
    const qlonglong ofAnna = f.storePayment(11);
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ofAnna, 11), QStringLiteral("PsComplete"));

    // Her main window says whose payments are held back, how many and why.
    MainWindow main;
    QVERIFY(main.open(f.db, &anna));
    const QLabel* notice = main.heldNotice();
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(main.heldText(), QString::fromUtf8(heldBoris));

    // However long they wait, they are not sent, and still told.
    QVERIFY(f.ageStateChanges(600));
    const int sent = f.sentRequests();
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    for (qlonglong ptId : ofBoris) {
        QCOMPARE(f.state(ptId, 12), QStringLiteral("PsPrepared"));
        QVERIFY(!f.gateway.findPayment(78, QStringLiteral("boris"), ptId));
    }
    main.refresh();
    QCOMPARE(main.heldText(), QString::fromUtf8(heldBoris));

    // She is blocked too (her balance request): her line comes first, at
    // once, and the payment she takes meanwhile is held back, and says so.
    f.gateway.answerNextWithResult(1, RequestResultCode::AuthorizationError, true,
                                   QStringLiteral("Оператор заблокирован"));
    f.handler->requestBalance();
    QVERIFY(f.flush(1));
    QTRY_COMPARE_WITH_TIMEOUT(main.heldText(), heldAnna(0) + QLatin1Char('\n') + QString::fromUtf8(heldBoris),
                              TestSupport::untilTheTestTimesOut);
    const qlonglong held = f.storePayment(11, 51.0, 1.0);
    const int sentBefore = f.sentRequests();
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sentBefore);
    main.refresh();
    QCOMPARE(main.heldText(), heldAnna(1) + QLatin1Char('\n') + QString::fromUtf8(heldBoris));
    // Its row's state; empty while it has no row.
    auto stateOf = [&main](qlonglong ptId) {
        for (const PaymentStatusRow* row : main.window->findChild<PaymentStatusesWidget*>()->rows()) {
            if (row->paymentId() == ptId)
                return row->stateText();
        }
        return QString();
    };
    QCOMPARE(stateOf(held), QStringLiteral("Held back: the gateway refused the operator"));

    // Her next request answered accepts her again: her line goes and her
    // payment's row changes at once, and the payment goes with the next
    // cycle; he stays refused.
    f.handler->requestBalance();
    QVERIFY(f.flush(1));
    QTRY_COMPARE_WITH_TIMEOUT(main.heldText(), QString::fromUtf8(heldBoris), TestSupport::untilTheTestTimesOut);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(held), QStringLiteral("Checking"), TestSupport::untilTheTestTimesOut);
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(held, 11), QStringLiteral("PsComplete"));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(held), QStringLiteral("Paid"), TestSupport::untilTheTestTimesOut);
    QCOMPARE(main.heldText(), QString::fromUtf8(heldBoris));

    // As his line says, the next start of the program sends his payments
    // again, whoever signs in.
    main.window.reset();
    f.stop();
    QVERIFY(f.start());
    RegisteredHandler again(f.handler);
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    QVERIFY(f.tick(1));
    for (qlonglong ptId : ofBoris) {
        QCOMPARE(f.state(ptId, 12), QStringLiteral("PsComplete"));
        QVERIFY(f.gateway.findPayment(78, QStringLiteral("boris"), ptId));
    }
}

void TestRefusedOperator::registeredWithTheNewPasswordSendsTheHeldPaymentAtOnce()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo& anna = f.addOperator(11, QStringLiteral("anna"));
    // Her account as she registered it, with the password the gateway took
    // then; the gateway now wants another.
    const QString oldPassword = QStringLiteral("old-pass");
    const QString newPassword = QStringLiteral("new-pass");
    QVERIFY(f.exec(QStringLiteral("users"),
                   QStringLiteral("UPDATE users SET hash='%1', password='%2' WHERE userId=11")
                       .arg(AuthorizationProcess::userHash(anna.login, oldPassword, anna.privateKey),
                            AuthorizationProcess::passwordDigest(oldPassword))));
    f.gateway.setOperatorPassword(anna.login, newPassword);

    // In an earlier run the gateway refused the payment she took: it waits,
    // and her main window says why and what to do.
    qlonglong ptId = 0;
    {
        RegisteredHandler registered(f.handler);
        UserInfo signedIn;
        QVERIFY(f.db->getUserInfo(11, signedIn));
        QVERIFY(f.db->setActiveUser(11));
        f.handler->bindUser(&signedIn, true);
        ptId = f.storePayment(11);
        QVERIFY(f.tick(1));
        QVERIFY(f.db->hasCachedId(11));
        QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));
        QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("payResultCode")), QStringLiteral("RequestFailed"));
        MainWindow main;
        QVERIFY(main.open(f.db, &signedIn));
        QVERIFY(main.heldNotice()->isVisible());
        QCOMPARE(main.heldNotice()->text(), heldAnna(1));
    }
    // She starts the program again at once: for the payment cycle the
    // refusal is still recent and would hold the payment back a while
    // yet. Its last change is put a minute ahead, so that the test's own
    // pace does not matter.
    QVERIFY(f.exec(QStringLiteral("base"),
                   QStringLiteral("UPDATE payTransaction SET stateUpdate=datetime('now','localtime','+1 minutes') "
                                  "WHERE ptId=%1 AND userId=11")
                       .arg(ptId)));

    // The next run: the sign-in with her old password is refused, which
    // holds her again.
    f.stop();
    QVERIFY(f.start());
    RegisteredHandler registered(f.handler);
    SignInRun run(f.handler);
    QSignalSpy finished(&run.process, &OperationFlow::processFinished);
    QVERIFY(run.start());
    LoginWidget* form = run.form();
    auto* mainButton = form->findChild<QPushButton*>(QStringLiteral("pushButtonMain"));
    QVERIFY(mainButton);
    QVERIFY(type(form, QStringLiteral("Password"), oldPassword));
    QTest::mouseClick(mainButton, Qt::LeftButton);
    QVERIFY(f.tick(1));
    QCOMPARE(finished.count(), 0);
    QVERIFY(!form->isWaitState());
    QVERIFY(f.db->hasCachedId(11));

    // She registers with the new password: the gateway accepts her, and she
    // is let through before the sign-in has even ended.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonLeft")), Qt::LeftButton);
    QVERIFY(form->isRegisterMode());
    QCOMPARE(form->login(), anna.login);
    QVERIFY(type(form, QStringLiteral("Point number"), QString::number(anna.pointId)));
    QVERIFY(type(form, QStringLiteral("Password"), newPassword));
    QVERIFY(mainButton->isEnabled());
    QTest::mouseClick(mainButton, Qt::LeftButton);
    QCOMPARE(run.bound.userId, 0);
    QVERIFY(f.tick(1));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!f.db->hasCachedId(11));

    // The start-up goes on with the account the gateway confirmed: the
    // main window holds nothing back, and her payment goes with the first
    // cycle, signed with the new password, no balance answer waited for.
    UserInfo active;
    QVERIFY(f.db->getActiveUserInfo(active));
    QCOMPARE(active.userId, 11);
    f.handler->bindUser(&active, true);
    MainWindow main;
    QVERIFY(main.open(f.db, &active));
    QVERIFY(!main.heldNotice()->isVisible());
    const int sent = f.sentRequests();
    const int replies = f.replies();
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent + 1);
    QVERIFY(f.flush(1, replies));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
    QVERIFY(f.gateway.findPayment(anna.pointId, anna.login, ptId));
    main.refresh();
    QVERIFY(!main.heldNotice()->isVisible());
}

QTEST_MAIN(TestRefusedOperator)

#include "tst_refusedoperator.moc"
