// A payment in a gateway request, as the operators meet it: the real gateway
// handler, database worker and HTTP client against the fake gateway on
// loopback, and the real main window.
//
// One a run left on its way goes under its own operator's key once its
// request has been unanswered for ten minutes, and is registered once,
// whether the request had reached the gateway or not; meanwhile the notice
// above today's list says whose it is, how many and by when it goes, for the
// signed-in operator's own as for another's, and his own row and details say
// the same. «Обновить состояние» sends again only a payment whose request
// hangs: one whose request is held or on its way is left as it is, whatever
// its answer does then. One a run held for the one-time password, unsent,
// when it ended is told so and goes with the next run's first request.
#include "handlerwindow.h"

#include <handlerfixture.h>
#include <support/eventwaits.h>
#include <support/testclock/testclock.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>

#include <common/commonmetatypes.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>
#include <frontpanel/paymenttooltip.h>

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using HandlerWindow::MainWindow;
using HandlerWindow::RegisteredHandler;
using MainFormFixture::press;
using MainFormFixture::top;

namespace {

const int annaId = 11;
const int borisId = 12;
const QString code = QStringLiteral("918273");

QString moment(const QDateTime& at)
{
    return at.toString(QStringLiteral("HH:mm:ss"));
}

// When the program last took the payment up, as stored.
QDateTime takenUp(const HandlerFixture& f, qlonglong ptId, int userId)
{
    return QDateTime::fromString(f.paymentValue(ptId, userId, QStringLiteral("stateUpdate")),
                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What the notice says of Anna's payment, by the time of its request as
// stored.
QString toldOfAnna(const HandlerFixture& f, qlonglong ptId)
{
    return QStringLiteral("Payments of operator anna wait for the gateway's answer: 1. If none has come by %1, the "
                          "program sends them itself.")
        .arg(moment(takenUp(f, ptId, annaId).addSecs(10 * 60)));
}

// Opens the details of the signed-in operator's payment from its row, as the
// operator does.
PaymentTooltip* openDetails(MainWindow& main, qlonglong ptId)
{
    main.refresh();
    for (PaymentStatusRow* row : main.window->findChild<PaymentStatusesWidget*>()->rows()) {
        if (row->paymentId() == ptId) {
            QTest::mouseClick(row, Qt::LeftButton);
            return top<PaymentTooltip>(*main.window);
        }
    }
    return nullptr;
}

QString rowState(MainWindow& main, qlonglong ptId)
{
    main.refresh();
    for (PaymentStatusRow* row : main.window->findChild<PaymentStatusesWidget*>()->rows()) {
        if (row->paymentId() == ptId)
            return row->stateText();
    }
    return QString();
}

// The value the details show under "Sending"; empty when there is none.
QString sending(const PaymentTooltip* details)
{
    const QList<QLabel*> labels = details->findChildren<QLabel*>();
    for (int i = 0; i + 1 < labels.size(); ++i) {
        if (labels.at(i)->objectName() == QLatin1String("detailCaption") && labels.at(i)->text() == "Sending")
            return labels.at(i + 1)->text();
    }
    return QString();
}

// Who signs in on the next run, as the sign-in leaves him: Anna herself or
// Boris; an empty account when the worker refused him.
UserInfo signInNext(HandlerFixture& f, bool herself)
{
    if (!herself)
        return f.signIn(borisId, QStringLiteral("boris"), 78) ? f.operatorInfo(borisId) : UserInfo();
    if (!f.db->setActiveUser(annaId))
        return UserInfo();
    f.handler->bindUser(&f.operatorInfo(annaId), true);
    return f.operatorInfo(annaId);
}

// The gateway's registration of Anna's payment: how many requests it had.
int requestsOf(const HandlerFixture& f, qlonglong ptId)
{
    TestSupport::FakePayment registration;
    if (!f.gateway.findPayment(f.operatorInfo(annaId).pointId, QStringLiteral("anna"), ptId, &registration))
        return 0;
    return registration.requests;
}

} // namespace

class TestPaymentsInFlight : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void goesOnceAndIsToldMeanwhile_data();
    void goesOnceAndIsToldMeanwhile();
    void refreshLeavesARequestOnItsWay_data();
    void refreshLeavesARequestOnItsWay();
    void refreshSendsAHangingPaymentOnce();
    void heldForThePasswordGoesFirstAfterARestart_data();
    void heldForThePasswordGoesFirstAfterARestart();
};

void TestPaymentsInFlight::initTestCase()
{
    registerCommonMetaTypes();
    // Before the first database connection: the databases' clock is the program's.
    QVERIFY(TestClock::install());
}

void TestPaymentsInFlight::init()
{
    // The day's middle, whenever the test runs: the moments shown are of
    // today, and ten minutes on still are.
    TestClock::set(QDateTime(QDate::currentDate(), QTime(12, 0)));
}

void TestPaymentsInFlight::cleanup()
{
    TestClock::release();
}

void TestPaymentsInFlight::goesOnceAndIsToldMeanwhile_data()
{
    // Whether Anna's request reached the gateway before her run ended, and
    // so the requests the gateway has of it in the end; who signs in on the
    // next run.
    QTest::addColumn<bool>("reached");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("herself");
    QTest::newRow("never sent, another operator") << false << 1 << false;
    QTest::newRow("sent, unanswered, another operator") << true << 2 << false;
    QTest::newRow("sent, unanswered, her own") << true << 2 << true;
}

void TestPaymentsInFlight::goesOnceAndIsToldMeanwhile()
{
    QFETCH(bool, reached);
    QFETCH(int, requests);
    QFETCH(bool, herself);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));

    // Anna's run takes her payment up for the gateway and ends before its
    // request leaves, or before its answer comes.
    QVERIFY(f.signIn(annaId, QStringLiteral("anna")));
    const qlonglong ptId = f.storePayment(annaId);
    if (reached)
        f.gateway.delayNextRequests(1, TestSupport::untilTheTestTimesOut);
    f.handler->runCycle();
    if (reached) {
        f.http->sendQueued();
        QTRY_COMPARE_WITH_TIMEOUT(f.gateway.exchanges().size(), 1, TestSupport::untilTheTestTimesOut);
    }
    QCOMPARE(f.state(ptId, annaId), QStringLiteral("PsChecking"));
    f.stop();
    QCOMPARE(f.gateway.payments().size(), reached ? 1 : 0);

    // The next run starts half a minute later. The notice tells of her
    // payment whoever signs in; her own list says the same of it.
    QVERIFY(f.start());
    QVERIFY(f.ageStateChanges(30));
    RegisteredHandler registered(f.handler);
    UserInfo next = signInNext(f, herself);
    QVERIFY(next.userId != 0);
    MainWindow main;
    QVERIFY(main.open(f.db, &next));
    QCOMPARE(main.window->findChild<PaymentStatusesWidget*>()->rows().size(), herself ? 1 : 0);
    const QLabel* notice = main.notice("inFlightNotice");
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), toldOfAnna(f, ptId));
    const QString goesAt = moment(takenUp(f, ptId, annaId).addSecs(10 * 60));
    if (herself) {
        QCOMPARE(rowState(main, ptId),
                 QStringLiteral("No answer to a request of an earlier run: sent again at %1").arg(goesAt));
        const PaymentTooltip* details = openDetails(main, ptId);
        QVERIFY(details);
        QCOMPARE(sending(details), QStringLiteral("Sent at %1 by a run of the program that has ended, whose answer "
                                                  "does not come: the program sends it again itself at %2.")
                                       .arg(moment(takenUp(f, ptId, annaId)), goesAt));
        QVERIFY(details->availableActions().isEmpty());
        main.window->closeViews();
    }

    // Nine minutes on, the cycles have sent nothing of hers, and the notice
    // still says when it goes.
    QVERIFY(f.ageStateChanges(9 * 60));
    const int sent = f.sentRequests();
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QCOMPARE(f.state(ptId, annaId), QStringLiteral("PsChecking"));
    main.refresh();
    QCOMPARE(notice->text(), toldOfAnna(f, ptId));

    // Ten minutes without an answer: it goes with the next cycle under her
    // key, and the gateway has it registered once.
    QVERIFY(f.ageStateChanges(61));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ptId, annaId), QStringLiteral("PsComplete"));
    QCOMPARE(f.gateway.exchanges().size(), requests);
    QCOMPARE(f.gateway.exchanges().last().login, QStringLiteral("anna"));
    QCOMPARE(f.gateway.payments().size(), 1);
    QCOMPARE(requestsOf(f, ptId), requests);
    // Answered: the notice goes at once, not at the list's next refresh.
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), TestSupport::untilTheTestTimesOut);
}

void TestPaymentsInFlight::refreshLeavesARequestOnItsWay_data()
{
    // How the cash-in's answer goes while the operator presses «Обновить
    // состояние» in details opened before the cycle took the payment up.
    QTest::addColumn<QString>("answer");
    QTest::newRow("late") << QStringLiteral("late");
    QTest::newRow("early") << QStringLiteral("early");
    QTest::newRow("held for the one-time password") << QStringLiteral("held");
}

void TestPaymentsInFlight::refreshLeavesARequestOnItsWay()
{
    QFETCH(QString, answer);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(annaId, QStringLiteral("anna")));
    RegisteredHandler registered(f.handler);
    UserInfo anna = f.operatorInfo(annaId);
    MainWindow main;
    QVERIFY(main.open(f.db, &anna));
    const qlonglong ptId = f.storePayment(annaId);
    PaymentTooltip* stale = openDetails(main, ptId);
    QVERIFY(stale);
    QCOMPARE(stale->availableActions(), QStringList{QStringLiteral("refreshStateButton")});

    // The cycle sends the cash-in: its answer comes later, has come, or the
    // gateway wants the one-time password first and the request waits for it.
    QSignalSpy asked(f.handler, SIGNAL(askDisposableCode(DisposableCodeResultCode::CodeId)));
    if (answer == QLatin1String("late")) {
        f.gateway.holdNextAnswers(1);
        f.handler->runCycle();
        f.http->sendQueued();
        QTRY_COMPARE_WITH_TIMEOUT(f.gateway.exchanges().size(), 1, TestSupport::untilTheTestTimesOut);
    } else if (answer == QLatin1String("early")) {
        QVERIFY(f.tick(1));
        QCOMPARE(f.state(ptId, annaId), QStringLiteral("PsComplete"));
    } else {
        f.gateway.requireOneTimeCode(QStringLiteral("anna"));
        f.gateway.setOneTimeCode(code);
        QVERIFY(f.tick(1));
        QVERIFY(f.flush(1));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(f.gateway.payments().size(), 0);
    }
    const int exchanges = f.gateway.exchanges().size();

    // Pressed on the details opened before: nothing goes again, however many
    // cycles run.
    QVERIFY(press(stale, QStringLiteral("refreshStateButton")));
    QVERIFY(main.window->views().isEmpty());
    const int sent = f.sentRequests();
    for (int i = 0; i < 3; ++i) {
        f.handler->runCycle();
        f.http->sendQueued();
    }
    QCOMPARE(f.sentRequests(), sent);
    QCOMPARE(f.gateway.exchanges().size(), exchanges);

    // Opened now, the details say where its request stands and offer
    // nothing to send again.
    if (answer != QLatin1String("early")) {
        QCOMPARE(f.state(ptId, annaId), QStringLiteral("PsChecking"));
        const PaymentTooltip* details = openDetails(main, ptId);
        QVERIFY(details);
        QVERIFY(details->availableActions().isEmpty());
        const QDateTime since = takenUp(f, ptId, annaId);
        if (answer == QLatin1String("late")) {
            QCOMPARE(sending(details), QStringLiteral("On its way to the gateway since %1, waiting for its answer. If "
                                                      "none has come by %2, the program sends it again itself.")
                                           .arg(moment(since), moment(since.addSecs(10 * 60))));
        } else {
            QCOMPARE(sending(details), QStringLiteral("Held in the program until the one-time password is entered: "
                                                      "it goes then, and in no other request meanwhile."));
            QCOMPARE(rowState(main, ptId), QStringLiteral("Waiting for the one-time password: goes once it is "
                                                          "entered"));
            QCOMPARE(main.notice("inFlightNotice")->text(),
                     QStringLiteral("Payments of operator anna wait for the one-time password: 1. They go once it "
                                    "is entered."));
        }
        main.window->closeViews();
    }

    // The answer comes, or the password goes with the held cash-in: one
    // cash-in in all, and the payment complete.
    if (answer == QLatin1String("late")) {
        QVERIFY(f.gateway.releaseHeldAnswer());
        QTRY_COMPARE_WITH_TIMEOUT(f.state(ptId, annaId), QStringLiteral("PsComplete"),
                                  TestSupport::untilTheTestTimesOut);
    } else if (answer == QLatin1String("held")) {
        f.handler->sendDisposableCode(code);
        QVERIFY(f.flush(1));
        QCOMPARE(f.gateway.exchanges().last().disposableCode, code);
    }
    QCOMPARE(f.state(ptId, annaId), QStringLiteral("PsComplete"));
    QCOMPARE(f.gateway.payments().size(), 1);
    QCOMPARE(requestsOf(f, ptId), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!main.notice("inFlightNotice")->isVisible(), TestSupport::untilTheTestTimesOut);
}

void TestPaymentsInFlight::refreshSendsAHangingPaymentOnce()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));

    // Anna's cash-in reached the gateway; its answer was lost with the run.
    QVERIFY(f.signIn(annaId, QStringLiteral("anna")));
    const qlonglong ptId = f.storePayment(annaId);
    f.gateway.delayNextRequests(1, TestSupport::untilTheTestTimesOut);
    f.handler->runCycle();
    f.http->sendQueued();
    QTRY_COMPARE_WITH_TIMEOUT(f.gateway.exchanges().size(), 1, TestSupport::untilTheTestTimesOut);
    f.stop();

    // Her next run: nothing offered to send again while its request may
    // still be answered.
    QVERIFY(f.start());
    QVERIFY(f.ageStateChanges(5 * 60));
    RegisteredHandler registered(f.handler);
    QVERIFY(f.db->setActiveUser(annaId));
    f.handler->bindUser(&f.operatorInfo(annaId), true);
    UserInfo anna = f.operatorInfo(annaId);
    MainWindow main;
    QVERIFY(main.open(f.db, &anna));
    QVERIFY(openDetails(main, ptId)->availableActions().isEmpty());
    main.window->closeViews();

    // Unanswered past the ten minutes, it hangs: sent again at the press,
    // once, and the gateway answers the repeat with the registration it has.
    QVERIFY(f.ageStateChanges(5 * 60 + 1));
    PaymentTooltip* details = openDetails(main, ptId);
    QVERIFY(details);
    QCOMPARE(sending(details), QStringLiteral("No answer since %1: the program sends it again with its next cycle.")
                                   .arg(moment(takenUp(f, ptId, annaId))));
    QVERIFY(press(details, QStringLiteral("refreshStateButton")));
    QCOMPARE(f.state(ptId, annaId), QStringLiteral("PsPrepared"));
    QVERIFY(f.tick(1));
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.state(ptId, annaId), QStringLiteral("PsComplete"));
    QCOMPARE(f.gateway.exchanges().size(), 2);
    QCOMPARE(f.gateway.payments().size(), 1);
    QCOMPARE(requestsOf(f, ptId), 2);
    QCOMPARE(f.paymentValue(ptId, annaId, QStringLiteral("serverPtId")),
             QString::number(f.gateway.payments().first().serverPtId));
}

void TestPaymentsInFlight::heldForThePasswordGoesFirstAfterARestart_data()
{
    // How the run that held Anna's payment for the one-time password ended:
    // «Выйти из программы» in the password window, or killed; whether the
    // gateway asks for the password again on the next run; who signs in then.
    QTest::addColumn<bool>("killed");
    QTest::addColumn<bool>("askedAgain");
    QTest::addColumn<bool>("herself");
    QTest::newRow("quit, asked again") << false << true << true;
    QTest::newRow("quit, not asked again") << false << false << true;
    QTest::newRow("killed, asked again") << true << true << true;
    QTest::newRow("killed, another operator") << true << false << false;
}

void TestPaymentsInFlight::heldForThePasswordGoesFirstAfterARestart()
{
    QFETCH(bool, killed);
    QFETCH(bool, askedAgain);
    QFETCH(bool, herself);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.gateway.requireOneTimeCode(QStringLiteral("anna"));
    f.gateway.setOneTimeCode(code);

    // Anna's cash-in goes, the gateway wants the one-time password first,
    // and her run ends while the payment waits for it.
    qlonglong held = 0;
    if (killed) {
        f.addOperator(annaId, QStringLiteral("anna"));
        held = f.storePayment(annaId);
        f.stop();
        QProcess runner;
        runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        runner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/handlerrunner"),
                     {f.home(), f.gateway.url().toString(), QString::number(annaId)});
        QVERIFY2(runner.waitForStarted(-1), qPrintable(runner.errorString()));
        // The gateway answers it from this test's event loop.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += runner.readAllStandardOutput()).contains("asked for the code"),
                                 TestSupport::untilTheTestTimesOut);
        runner.kill();
        QVERIFY(runner.waitForFinished(-1));
        QCOMPARE(runner.exitStatus(), QProcess::CrashExit);
    } else {
        QVERIFY(f.signIn(annaId, QStringLiteral("anna")));
        held = f.storePayment(annaId);
        QSignalSpy asked(f.handler, SIGNAL(askDisposableCode(DisposableCodeResultCode::CodeId)));
        QVERIFY(f.tick(1));
        QVERIFY(f.flush(1));
        QCOMPARE(asked.count(), 1);
        // The program's closing steps.
        f.handler->setStopped(true);
        f.stop();
    }
    QCOMPARE(f.state(held, annaId), QStringLiteral("PsChecking"));
    QCOMPARE(f.gateway.payments().size(), 0);
    const int before = f.gateway.exchanges().size();

    // The next run half a minute later, with a payment that simply waits to
    // be sent. The notice tells of the held one whoever signs in; her own
    // list says the same.
    TestClock::set(TestClock::now().addSecs(30));
    if (!askedAgain)
        f.gateway.requireOneTimeCode(QStringLiteral("anna"), false);
    QVERIFY(f.start());
    const qlonglong waited = f.storePayment(annaId, 55.0, 0.0);
    RegisteredHandler registered(f.handler);
    UserInfo next = signInNext(f, herself);
    QVERIFY(next.userId != 0);
    MainWindow main;
    QVERIFY(main.open(f.db, &next));
    const QLabel* notice = main.notice("inFlightNotice");
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("Payments of operator anna waited for the one-time password in an "
                                            "earlier run and were not sent: 1. They go with the program's next "
                                            "sending."));
    if (herself) {
        QCOMPARE(rowState(main, held),
                 QStringLiteral("Held for the one-time password by an earlier run: goes with the next sending"));
        const PaymentTooltip* details = openDetails(main, held);
        QVERIFY(details);
        QCOMPARE(sending(details), QStringLiteral("Held in the program for the one-time password when its run "
                                                  "ended, and never sent: the program sends it with its next cycle, "
                                                  "after the password if the gateway asks for it again."));
        main.window->closeViews();
    }

    // The first cycle sends it in one request with the one that waited; if
    // the gateway wants the password again, both wait for it and go with it.
    QSignalSpy asked(f.handler, SIGNAL(askDisposableCode(DisposableCodeResultCode::CodeId)));
    QVERIFY(f.tick(1));
    if (askedAgain) {
        QVERIFY(f.flush(1));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(rowState(main, held), QStringLiteral("Waiting for the one-time password: goes once it is entered"));
        QCOMPARE(notice->text(), QStringLiteral("Payments of operator anna wait for the one-time password: 2. They go "
                                                "once it is entered."));
        f.handler->sendDisposableCode(code);
        QVERIFY(f.flush(1));
    }
    QCOMPARE(f.state(held, annaId), QStringLiteral("PsComplete"));
    QCOMPARE(f.state(waited, annaId), QStringLiteral("PsComplete"));
    const QList<TestSupport::GatewayExchange> exchanges = f.gateway.exchanges().mid(before);
    QStringList sent;
    for (const TestSupport::GatewayExchange& exchange : exchanges)
        sent << exchange.command + (exchange.hasDisposableCode ? QStringLiteral(" with the password") : QString());
    QCOMPARE(sent, askedAgain ? QStringList({"batch", "disposablecode", "batch with the password"})
                              : QStringList({"batch"}));
    QCOMPARE(requestsOf(f, held), 1);
    QCOMPARE(requestsOf(f, waited), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), TestSupport::untilTheTestTimesOut);
}

QTEST_MAIN(TestPaymentsInFlight)

#include "tst_paymentsinflight.moc"
