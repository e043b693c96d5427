// The gateway behind a front server that answers with error pages of its own
// while the gateway is down, or a wrong gateway address where another server
// answers, as operators meet it: the real gateway handler, database worker
// and HTTP client against the fake gateway on loopback, and the real main
// window.
#include "handlerwindow.h"

#include <handlerfixture.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>

#include <common/commonmetatypes.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>

#include <QSignalSpy>
#include <QtTest>

using HandlerWindow::MainWindow;
using HandlerWindow::RegisteredHandler;

class TestGatewayFront : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frontPagesAreTheGatewayNotReached_data();
    void frontPagesAreTheGatewayNotReached();
};

void TestGatewayFront::initTestCase()
{
    registerCommonMetaTypes();
}

void TestGatewayFront::frontPagesAreTheGatewayNotReached_data()
{
    QTest::addColumn<int>("status");
    // What the notice says of the server that answered.
    QTest::addColumn<QString>("answered");
    const QString inItsPlace = QStringLiteral("No connection to the gateway: a server answered HTTP %1 in its place.");
    QTest::newRow("502") << 502 << inItsPlace.arg(502);
    QTest::newRow("503") << 503 << inItsPlace.arg(503);
    QTest::newRow("504") << 504 << inItsPlace.arg(504);
    QTest::newRow("401") << 401 << inItsPlace.arg(401);
    QTest::newRow("404, a wrong address") << 404
        << QStringLiteral("No connection to the gateway: the server at its address answered HTTP 404 (no such page); "
                          "the gateway's address may be wrong.");
}

void TestGatewayFront::frontPagesAreTheGatewayNotReached()
{
    QFETCH(int, status);
    QFETCH(QString, answered);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    RegisteredHandler registered(f.handler);
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    UserInfo anna = f.operatorInfo(11);
    MainWindow main;
    QVERIFY(main.open(f.db, &anna));
    const QLabel* notice = main.notice("gatewayNotice");
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());
    QSignalSpy requestErrors(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));

    // The gateway is down, or not at this address: the server there answers
    // every request, the payment's and the balance's, window after window,
    // with an error page of its own.
    const qlonglong ptId = f.storePayment(11);
    f.gateway.setFrontFailing(status);
    for (int window = 1; window <= 3; ++window) {
        if (window > 1)
            QVERIFY(f.ageStateChanges(61));
        QVERIFY2(f.tick(1), qPrintable(QStringLiteral("window %1").arg(window)));
        f.handler->requestBalance();
        QVERIFY(f.flush(1));
        // No attempt counted: the payment waits for the gateway.
        QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));
        QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("payResultCode")), QStringLiteral("GatewayUnreachable"));
        QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("fatalError")), QStringLiteral("0"));
    }
    QVERIFY(f.gateway.exchanges().isEmpty());
    QVERIFY(!f.handler->isGatewayReachable());
    QCOMPARE(requestErrors.count(), 0);

    // The operator reads that the gateway cannot be reached, what answered
    // in its place, and what waits.
    main.refresh();
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), answered + QStringLiteral(" Payments waiting to be sent: 1 (anna: 1). They go as soon as "
                                                       "the gateway answers."));
    const QList<PaymentStatusRow*> rows = main.window->findChild<PaymentStatusesWidget*>()->rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first()->stateText(), QStringLiteral("Waiting for the connection to the gateway"));

    // The front lets requests through again: the next answer (the balance)
    // makes the payment due at once, not a minute after its last try, and it
    // goes with the next cycle, registered once, with nothing for the
    // operator to do.
    f.gateway.setFrontFailing(0);
    f.handler->requestBalance();
    QVERIFY(f.flush(1));
    QVERIFY(f.handler->isGatewayReachable());
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
    QCOMPARE(f.gateway.payments().size(), 1);
    QCOMPARE(f.gateway.payments().first().requests, 1);
    QVERIFY(f.gateway.findPayment(anna.pointId, anna.login, ptId));
    main.refresh();
    QVERIFY(!notice->isVisible());
    QCOMPARE(requestErrors.count(), 0);
}

QTEST_MAIN(TestGatewayFront)

#include "tst_gatewayfront.moc"
