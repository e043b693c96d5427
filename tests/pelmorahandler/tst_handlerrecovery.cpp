// Nothing lost, nothing registered twice: the workstation ends between
// posting a batch and getting its answer (stopped, or killed), starts again
// on the same files, and the stuck payments come back and are registered
// once at the gateway and completed in the database.
#include "handlerfixture.h"

#include <dbworker/sqlitewrk.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>
#include <support/sqlitecli.h>

#include <common/commonmetatypes.h>

#include <QProcess>
#include <QtTest>

using TestSupport::SqliteCli;

namespace {

// Payment numbers by operator id.
using Stored = QList<QPair<int, qlonglong>>;

QString stateInFile(const HandlerFixture &f, int userId, qlonglong ptId)
{
    return SqliteCli::value(f.file(QStringLiteral("base")),
                            QStringLiteral("SELECT stateId FROM payTransaction WHERE userId=%1 AND ptId=%2")
                                .arg(userId)
                                .arg(ptId));
}

// Every payment complete in the database with the gateway's number, and
// registered exactly once at the gateway.
void verifyRegisteredOnce(const HandlerFixture &f, const Stored &stored)
{
    QCOMPARE(f.gateway.payments().size(), stored.size());
    for (const auto &payment : stored) {
        const UserInfo &owner = f.operatorInfo(payment.first);
        QCOMPARE(stateInFile(f, payment.first, payment.second), QStringLiteral("PsComplete"));
        int records = 0;
        for (const TestSupport::FakePayment &registered : f.gateway.payments()) {
            if (registered.login != owner.login || registered.id != payment.second)
                continue;
            ++records;
            QCOMPARE(f.paymentValue(payment.second, payment.first, QStringLiteral("serverPtId")),
                     QString::number(registered.serverPtId));
            QCOMPARE(registered.registeredBy, QStringLiteral("cashin"));
        }
        QCOMPARE(records, 1);
    }
}

} // namespace

class TestHandlerRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stoppedBetweenBatchAndAnswer();
    void killedBetweenBatchAndAnswer();
};

void TestHandlerRecovery::initTestCase()
{
    registerCommonMetaTypes();
}

void TestHandlerRecovery::stoppedBetweenBatchAndAnswer()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.addOperator(11, QStringLiteral("anna"), 77);
    f.addOperator(12, QStringLiteral("boris"), 78);
    QVERIFY(f.db->setActiveUser(11));
    Stored stored;
    for (int i = 0; i < 3; ++i)
        stored << qMakePair(11, f.storePayment(11, 100.0 + i, 1.0));
    for (int i = 0; i < 2; ++i)
        stored << qMakePair(12, f.storePayment(12, 200.0 + i, 2.0));
    f.handler->bindUser(&f.operatorInfo(11), true);

    // Both batches reach the gateway; their answers come once the handler
    // has stopped.
    f.gateway.holdNextAnswers(2);
    f.handler->runCycle();
    f.http->sendQueued();
    QTRY_COMPARE_WITH_TIMEOUT(f.gateway.exchanges().size(), 2, TestSupport::untilTheTestTimesOut);
    QCOMPARE(f.gateway.payments().size(), 5);
    f.handler->setStopped(true);
    QVERIFY(f.gateway.releaseHeldAnswer());
    QVERIFY(f.gateway.releaseHeldAnswer());
    QVERIFY(f.flush(2, 0));
    for (const auto &payment : qAsConst(stored))
        QCOMPARE(stateInFile(f, payment.first, payment.second), QStringLiteral("PsChecking"));

    // The program starts again on the same files.
    QVERIFY(f.start());
    QVERIFY(f.db->setActiveUser(11));
    f.handler->bindUser(&f.operatorInfo(11), true);
    const int sent = f.sentRequests();
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QCOMPARE(f.gateway.exchanges().size(), 2);

    // Five minutes on: still on their way.
    QVERIFY(f.ageStateChanges(5 * 60));
    f.handler->runCycle();
    QCOMPARE(stateInFile(f, 11, stored.first().second), QStringLiteral("PsChecking"));

    // Eleven minutes: the payments come back and go out again at once, the
    // other operator's as well as the signed-in one's.
    QVERIFY(f.ageStateChanges(6 * 60));
    QVERIFY(f.tick(2));
    QCOMPARE(f.gateway.exchanges().size(), 4);
    QCOMPARE(QSet<QString>({f.gateway.exchanges().at(2).login, f.gateway.exchanges().at(3).login}),
             QSet<QString>({QStringLiteral("anna"), QStringLiteral("boris")}));
    verifyRegisteredOnce(f, stored);
    for (const TestSupport::FakePayment &registered : f.gateway.payments())
        QCOMPARE(registered.requests, 2);
}

void TestHandlerRecovery::killedBetweenBatchAndAnswer()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.addOperator(11, QStringLiteral("anna"), 77);
    Stored stored;
    for (int i = 0; i < 4; ++i)
        stored << qMakePair(11, f.storePayment(11, 100.0 + i, 1.0));
    f.stop();

    // Another process runs the handler; its batch reaches the gateway and
    // the process dies before the answer, which the gateway holds back.
    f.gateway.holdNextAnswers(1);
    QProcess runner;
    runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    runner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/handlerrunner"),
                 {f.home(), f.gateway.url().toString(), QStringLiteral("11")});
    QVERIFY2(runner.waitForStarted(-1), qPrintable(runner.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(f.gateway.exchanges().size(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(f.gateway.exchanges().first().command, QStringLiteral("batch"));
    QCOMPARE(f.gateway.payments().size(), 4);
    runner.kill();
    QVERIFY(runner.waitForFinished(-1));
    QVERIFY(runner.readAllStandardOutput().contains("posted"));
    for (const auto &payment : qAsConst(stored))
        QCOMPARE(stateInFile(f, payment.first, payment.second), QStringLiteral("PsChecking"));

    // Started again on the same files. Sent again by hand at once, the
    // payments stay: their request may have reached the gateway, and they
    // go only once it has been unanswered for ten minutes.
    QVERIFY(f.start());
    QVERIFY(f.db->setActiveUser(11));
    f.handler->bindUser(&f.operatorInfo(11), true);
    f.handler->runCycle();
    QVERIFY(f.db->resetPayments(QList<qlonglong>(), 0));
    f.handler->runCycle();
    QCOMPARE(stateInFile(f, 11, stored.first().second), QStringLiteral("PsChecking"));
    QVERIFY(f.ageStateChanges(601));
    QVERIFY(f.db->resetPayments(QList<qlonglong>(), 0));
    QVERIFY(f.tick(1));
    QCOMPARE(f.gateway.exchanges().size(), 2);
    verifyRegisteredOnce(f, stored);
}

QTEST_MAIN(TestHandlerRecovery)
#include "tst_handlerrecovery.moc"
