// A gateway that cannot be reached, against the real database worker, the
// real HTTP client and the fake gateway: payments wait for the connection
// however long it takes, without counting failed attempts, and go once each
// when it answers again; a payment whose answer was lost keeps its number,
// so the gateway knows the retry as a repeat; a balance refresh raises no
// error; payments an earlier version stopped during an outage are taken up
// again. (Failures the gateway answers still stop a payment at 50:
// tst_paymentcycle.)
#include "handlerfixture.h"

#include <dbworker/sqlitewrk.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>
#include <support/sqlitecli.h>

#include <common/commonmetatypes.h>
#include <dbmigrate/databaseupdater.h>

#include <QSignalSpy>
#include <QtTest>

using TestSupport::SqliteCli;

namespace {

// Longer than the 50 failed attempts that stop a payment.
const int outageWindows = 55;

// Registered once at the gateway under the number it has in the database.
void verifyRegisteredOnce(const HandlerFixture &f, int userId, qlonglong ptId)
{
    int records = 0;
    for (const TestSupport::FakePayment &registered : f.gateway.payments()) {
        if (registered.login != f.operatorInfo(userId).login || registered.id != ptId)
            continue;
        ++records;
        QCOMPARE(f.paymentValue(ptId, userId, QStringLiteral("serverPtId")), QString::number(registered.serverPtId));
    }
    QCOMPARE(records, 1);
    QCOMPARE(f.state(ptId, userId), QStringLiteral("PsComplete"));
}

} // namespace

class TestGatewayOutage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void paymentsWaitOutAnOutageLongerThanFiftyWindows();
    void waitingPaymentIsTriedOnceAMinute();
    void waitingPaymentsGoAsSoonAsTheGatewayAnswers();
    void lostAnswerIsRetriedUnderTheSameNumber();
    void balanceRefreshDuringAnOutageRaisesNoError();
    void paymentsStoppedByAnEarlierVersionAreTakenUpAgain();
};

void TestGatewayOutage::initTestCase()
{
    registerCommonMetaTypes();
}

void TestGatewayOutage::paymentsWaitOutAnOutageLongerThanFiftyWindows()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    const QList<qlonglong> stored{f.storePayment(11, 102.0, 2.0), f.storePayment(11, 51.0, 1.0),
                                  f.storePayment(11, 300.0, 3.0)};
    QSignalSpy reachability(f.handler, SIGNAL(gatewayReachabilityChanged(bool)));
    QSignalSpy requestErrors(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));
    QSignalSpy paymentErrors(f.handler, SIGNAL(paymentResultError(PaymentResultCode::CodeId,QString)));
    QVERIFY(f.gateway.setRefusingConnections(true));

    // Every window the payments are tried again and refused: each attempt
    // puts them back to wait for the connection, uncounted.
    for (int window = 1; window <= outageWindows; ++window) {
        QVERIFY2(f.tick(1), qPrintable(QStringLiteral("window %1").arg(window)));
        for (qlonglong ptId : stored) {
            QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));
            QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("payResultCode")), QStringLiteral("GatewayUnreachable"));
            QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("fatalError")), QStringLiteral("0"));
        }
        QVERIFY(f.ageStateChanges(61));
    }
    QVERIFY(!f.handler->isGatewayReachable());
    QCOMPARE(reachability.count(), 1);
    QCOMPARE(reachability.first().at(0).toBool(), false);
    QVERIFY(!f.db->hasCachedId(11));

    // Back: every payment goes at the next window, registered once.
    QVERIFY(f.gateway.setRefusingConnections(false));
    QVERIFY(f.tick(1));
    QCOMPARE(f.gateway.exchanges().size(), 1);
    QCOMPARE(f.gateway.payments().size(), stored.size());
    for (qlonglong ptId : stored) {
        verifyRegisteredOnce(f, 11, ptId);
        QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("fatalError")), QStringLiteral("0"));
    }
    QVERIFY(f.handler->isGatewayReachable());
    QCOMPARE(reachability.count(), 2);
    QCOMPARE(reachability.last().at(0).toBool(), true);
    QCOMPARE(requestErrors.count(), 0);
    QCOMPARE(paymentErrors.count(), 0);
}

void TestGatewayOutage::waitingPaymentIsTriedOnceAMinute()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    const qlonglong ptId = f.storePayment(11);
    QVERIFY(f.gateway.setRefusingConnections(true));
    QVERIFY(f.tick(1));
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("payResultCode")), QStringLiteral("GatewayUnreachable"));

    // Stored a moment ago, its window would take it again after 2 seconds;
    // waiting for the connection, it is tried once a minute.
    QVERIFY(f.ageStateChanges(30));
    f.handler->runCycle();
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));
    QVERIFY(f.ageStateChanges(31));
    f.handler->runCycle();
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsChecking"));
    QVERIFY(f.flush(1));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));
}

void TestGatewayOutage::waitingPaymentsGoAsSoonAsTheGatewayAnswers()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    const qlonglong ptId = f.storePayment(11);
    QVERIFY(f.gateway.setRefusingConnections(true));
    QVERIFY(f.tick(1));
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("payResultCode")), QStringLiteral("GatewayUnreachable"));

    // The balance refresh finds the gateway back: the payment goes with the
    // next cycle, without waiting out its minute.
    QVERIFY(f.gateway.setRefusingConnections(false));
    f.handler->timerBalanceFunc();
    QVERIFY(f.flush(1));
    QVERIFY(f.handler->isGatewayReachable());
    QVERIFY(f.tick(1));
    verifyRegisteredOnce(f, 11, ptId);
}

void TestGatewayOutage::lostAnswerIsRetriedUnderTheSameNumber()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.settings->values[SettingKey::HttpTransferTimeout] = QStringLiteral("1");
    const qlonglong ptId = f.storePayment(11);

    // The gateway registers the payment; its answer never comes, and the
    // client gives up after a second.
    f.gateway.holdNextAnswers(1);
    QVERIFY(f.tick(1));
    QCOMPARE(f.gateway.payments().size(), 1);
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("payResultCode")), QStringLiteral("GatewayUnreachable"));
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("fatalError")), QStringLiteral("0"));

    // Sent again under its number: the gateway answers the repeat, nothing
    // is registered twice.
    f.settings->values.remove(SettingKey::HttpTransferTimeout);
    QVERIFY(f.ageStateChanges(61));
    QVERIFY(f.tick(1));
    QCOMPARE(f.gateway.exchanges().size(), 2);
    QCOMPARE(f.gateway.payments().size(), 1);
    QCOMPARE(f.gateway.payments().first().requests, 2);
    verifyRegisteredOnce(f, 11, ptId);
}

void TestGatewayOutage::balanceRefreshDuringAnOutageRaisesNoError()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    QSignalSpy requestErrors(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));
    QVERIFY(f.gateway.setRefusingConnections(true));

    for (int refresh = 0; refresh < 3; ++refresh) {
        f.handler->timerBalanceFunc();
        QVERIFY(f.flush(1));
    }
    QCOMPARE(requestErrors.count(), 0);
    QVERIFY(!f.handler->isGatewayReachable());

    QVERIFY(f.gateway.setRefusingConnections(false));
    f.handler->timerBalanceFunc();
    QVERIFY(f.flush(1));
    QVERIFY(f.handler->isGatewayReachable());
    QCOMPARE(requestErrors.count(), 0);
}

void TestGatewayOutage::paymentsStoppedByAnEarlierVersionAreTakenUpAgain()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.addOperator(11, QStringLiteral("anna"));
    const qlonglong refused = f.storePayment(11, 102.0, 2.0);
    const qlonglong refusedInRussian = f.storePayment(11, 51.0, 1.0);
    const qlonglong answered500 = f.storePayment(11, 60.0, 1.0);
    const qlonglong unreadable = f.storePayment(11, 70.0, 1.0);
    f.stop();

    // As an earlier version left them: each stopped after 50 attempts, with
    // the last attempt's error; the file at the schema of that version.
    const QString base = f.file(QStringLiteral("base"));
    const QList<QPair<qlonglong, QString>> errors{
        {refused, QStringLiteral("'Network error' || char(10) || '(Connection refused)'")},
        {refusedInRussian, QStringLiteral("'Ошибка сети' || char(10) || '(Connection refused)'")},
        {answered500, QStringLiteral("'Network error' || char(10) || '(Server replied: Internal Server Error"
                                     "[HTTP status code 500])'")},
        {unreadable, QStringLiteral("'Error parsing server response.'")}};
    for (const auto &error : errors) {
        QString message;
        QVERIFY2(SqliteCli::exec(base, QStringLiteral("UPDATE payTransaction SET fatalError=50, "
                                                      "payResultCode='RequestFailed', errorMsg=%1 WHERE ptId=%2")
                                           .arg(error.second)
                                           .arg(error.first),
                                 &message),
                 qPrintable(message));
    }
    // Without the tables, the columns and the indexes later versions made.
    QVERIFY(SqliteCli::exec(base, QStringLiteral("DROP TABLE payOutOrder")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("DROP TABLE fiscalOutcome")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("DROP TABLE refundReturn")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("DROP INDEX payTransaction_provider")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("DROP INDEX payTransaction_receiptDue")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("ALTER TABLE payTransaction DROP COLUMN receiptDue")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("DROP INDEX payTransaction_payOutCash")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("ALTER TABLE payTransaction DROP COLUMN cashHandedOut")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("DROP INDEX payTransaction_refused")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("ALTER TABLE payTransaction DROP COLUMN repeated")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("DROP TRIGGER payTransaction_codeHoldEnds")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("ALTER TABLE payTransaction DROP COLUMN codeHeldBy")));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("PRAGMA user_version = 3")));

    // This version's start brings the file up to date.
    DatabaseTools::DatabaseUpdater updater;
    QVERIFY2(updater.initialize(f.databases(), QStringLiteral(":/xml"), f.home() + QStringLiteral("/backup")),
             qPrintable(updater.lastTextError()));
    QVERIFY(f.start());
    QVERIFY(f.db->setActiveUser(11));
    f.handler->bindUser(&f.operatorInfo(11), true);
    QVERIFY(f.ageStateChanges(120));
    QVERIFY(f.tick(1));

    verifyRegisteredOnce(f, 11, refused);
    verifyRegisteredOnce(f, 11, refusedInRussian);
    QCOMPARE(f.gateway.payments().size(), 2);
    // Stopped by failures the gateway answered: they stay stopped.
    for (qlonglong ptId : {answered500, unreadable}) {
        QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));
        QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("fatalError")), QStringLiteral("50"));
    }
}

QTEST_MAIN(TestGatewayOutage)
#include "tst_gatewayoutage.moc"
