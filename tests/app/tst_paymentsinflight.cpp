// A payment another operator's run left on its way to the gateway, as the
// operator signed in next meets it: the real gateway handler, database
// worker and HTTP client against the fake gateway on loopback, and the real
// main window. It goes under its own operator's key once its request has
// been unanswered for ten minutes, and is registered once, whether the
// request had reached the gateway or not; meanwhile the notice above today's
// list says whose it is, how many and by when it goes.
#include "handlerwindow.h"

#include <handlerfixture.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>

#include <common/commonmetatypes.h>
#include <frontpanel/paymentstatuseswidget.h>

#include <QtTest>

using HandlerWindow::MainWindow;
using HandlerWindow::RegisteredHandler;

namespace {

const int annaId = 11;
const int borisId = 12;

// What the notice says of Anna's payment, by the time of its request as
// stored.
QString toldOfAnna(const HandlerFixture& f, qlonglong ptId)
{
    const QDateTime taken = QDateTime::fromString(f.paymentValue(ptId, annaId, QStringLiteral("stateUpdate")),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringLiteral("Payments of operator anna wait for the gateway's answer: 1. If none has come by %1, the "
                          "program sends them itself.")
        .arg(taken.addSecs(10 * 60).toString(QStringLiteral("HH:mm:ss")));
}

} // namespace

class TestPaymentsInFlight : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goesOnceAndIsToldMeanwhile_data();
    void goesOnceAndIsToldMeanwhile();
};

void TestPaymentsInFlight::initTestCase()
{
    registerCommonMetaTypes();
}

void TestPaymentsInFlight::goesOnceAndIsToldMeanwhile_data()
{
    // Whether Anna's request reached the gateway before her run ended, and
    // so the requests the gateway has of it in the end.
    QTest::addColumn<bool>("reached");
    QTest::addColumn<int>("requests");
    QTest::newRow("never sent") << false << 1;
    QTest::newRow("sent, unanswered") << true << 2;
}

void TestPaymentsInFlight::goesOnceAndIsToldMeanwhile()
{
    QFETCH(bool, reached);
    QFETCH(int, requests);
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

    // Boris signs in on the next run. His list shows his own payments; the
    // notice tells him of hers.
    QVERIFY(f.start());
    RegisteredHandler registered(f.handler);
    QVERIFY(f.signIn(borisId, QStringLiteral("boris"), 78));
    UserInfo boris = f.operatorInfo(borisId);
    MainWindow main;
    QVERIFY(main.open(f.db, &boris));
    QVERIFY(main.window->findChild<PaymentStatusesWidget*>()->rows().isEmpty());
    const QLabel* notice = main.notice("inFlightNotice");
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), toldOfAnna(f, ptId));

    // Nine minutes on, his cycles have sent nothing of hers, and the notice
    // still says when it goes.
    QVERIFY(f.ageStateChanges(9 * 60));
    const int sent = f.sentRequests();
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QCOMPARE(f.state(ptId, annaId), QStringLiteral("PsChecking"));
    main.refresh();
    QCOMPARE(notice->text(), toldOfAnna(f, ptId));

    // Ten minutes without an answer: it goes with his next cycle under her
    // key, and the gateway has it registered once.
    QVERIFY(f.ageStateChanges(61));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ptId, annaId), QStringLiteral("PsComplete"));
    QCOMPARE(f.gateway.exchanges().size(), requests);
    QCOMPARE(f.gateway.exchanges().last().login, QStringLiteral("anna"));
    TestSupport::FakePayment registration;
    QVERIFY(f.gateway.findPayment(f.operatorInfo(annaId).pointId, QStringLiteral("anna"), ptId, &registration));
    QCOMPARE(f.gateway.payments().size(), 1);
    QCOMPARE(registration.requests, requests);
    QCOMPARE(f.paymentValue(ptId, annaId, QStringLiteral("serverPtId")), QString::number(registration.serverPtId));
    // Answered: the notice goes at once, not at the list's next refresh.
    QTRY_VERIFY(!notice->isVisible());
}

QTEST_MAIN(TestPaymentsInFlight)

#include "tst_paymentsinflight.moc"
