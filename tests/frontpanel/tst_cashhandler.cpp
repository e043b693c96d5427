/*
 * Tests CashHandler without a form: its reading of the last stored ids, answered later through
 * initComplete, and its storing of cash-ins and encashments. Each test sets the answers of the
 * fake database, calls the handler and then compares the return value, the calls the database
 * received, the remembered last id and the cashChanged signal. init() provides a fresh database
 * and a log appender in memory, and cleanup() takes both away. The handler itself comes from
 * CashHandler::instance(), so the tests do not count on its ids starting at zero.
 */
#include "fakefrontpaneldb.h"
#include "signalrecorder.h"

#include <support/eventwaits.h>

#include <frontpanel/cashhandler.h>

#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestCashHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initCompleteArrivesAfterTheCallReturns();
    void everyCallIsAnsweredOnce();
    void withoutDatabaseInitFails();
    void cashInIsStoredRoundedForTheActiveOperator();
    void refusedCashInStoresNothing_data();
    void refusedCashInStoresNothing();
    void encashmentIsStoredForTheActiveOperator();
    void refusedEncashment_data();
    void refusedEncashment();

private:
    QTemporaryDir m_home;
    QSharedPointer<FakeFrontPanelDb> m_db;
    // Collects what the handler logs during one test; attached in init() and detached in
    // cleanup().
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void TestCashHandler::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    registerCommonMetaTypes();
}

void TestCashHandler::init()
{
    m_db = QSharedPointer<FakeFrontPanelDb>::create();
    InstanceHolder::instance()->put(QStringLiteral("database"), m_db);
    m_log = QSharedPointer<Log4Qt::MemoryAppender>::create();
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
}

void TestCashHandler::cleanup()
{
    // Detached before the next init() attaches a new one, so log lines of different tests do not
    // mix.
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->removeAppender(m_log);
    InstanceHolder::instance()->put(QStringLiteral("database"), QSharedPointer<QObject>());
}

void TestCashHandler::initCompleteArrivesAfterTheCallReturns()
{
    m_db->maxCashInId = 7;
    m_db->maxEncashmentId = 3;
    CashHandler *cash = CashHandler::instance();

    // The initialization process calls first and connects afterwards.
    cash->getLastIds();
    SignalRecorder recorder;
    QVERIFY(SignalRecorder::link(cash, SIGNAL(initComplete(bool)), &recorder, SLOT(onBool(bool))));
    // The call has returned and no answer has come yet. It waits for the event loop, so a receiver
    // connected after the call still gets it.
    QCOMPARE(recorder.calls.size(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(recorder.calls, QStringList{QStringLiteral("bool")}, TestSupport::untilTheTestTimesOut);
    QVERIFY(recorder.flag);
    QCOMPARE(cash->lastCashInId(), 7);
    QCOMPARE(cash->lastEncashmentId(), 3);
    QVERIFY(m_log->lines().join(QLatin1Char('\n')).contains(QStringLiteral("Last cash-in 7, last encashment 3")));
}

void TestCashHandler::everyCallIsAnsweredOnce()
{
    CashHandler *cash = CashHandler::instance();
    QSignalSpy spy(cash, &CashHandler::initComplete);
    cash->getLastIds();
    cash->getLastIds();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, TestSupport::untilTheTestTimesOut);
    // A third answer would come as a queued call: every one queued so far is delivered.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy.count(), 2);
    // Two calls lead to two reads and two answers; they are not merged into one.
    QCOMPARE(m_db->lastIdReads, 2);
}

void TestCashHandler::withoutDatabaseInitFails()
{
    // Undoes what init() has registered, so the handler finds no database.
    InstanceHolder::instance()->put(QStringLiteral("database"), QSharedPointer<QObject>());
    CashHandler *cash = CashHandler::instance();
    QSignalSpy spy(cash, &CashHandler::initComplete);
    cash->getLastIds();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, TestSupport::untilTheTestTimesOut);
    // A missing database is answered with false and one logged error, so whoever waits for the
    // signal is not left waiting.
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT).size(), 1);
}

void TestCashHandler::cashInIsStoredRoundedForTheActiveOperator()
{
    m_db->maxCashInId = 11;
    CashHandler *cash = CashHandler::instance();
    QSignalSpy changed(cash, &CashHandler::cashChanged);

    // 19.999 is rounded to whole cents, which gives 20.00, and the spaces around the name are cut
    // off before the store. The highest id was 11, so the new cash-in gets 12.
    QCOMPARE(cash->registerCashIn(19.999, QStringLiteral("  Ivanov ")), 12);

    QCOMPARE(m_db->cashInCalls.size(), 1);
    QCOMPARE(m_db->cashInCalls.at(0).amount, 20.0);
    QCOMPARE(m_db->cashInCalls.at(0).inspector, QStringLiteral("Ivanov"));
    QCOMPARE(m_db->cashInCalls.at(0).serverId, 0);
    // The operator is passed as -1 and not as an id.
    QCOMPARE(m_db->cashInCalls.at(0).userId, -1);
    QCOMPARE(cash->lastCashInId(), 12);
    QCOMPARE(changed.count(), 1);
    QVERIFY(cash->lastError().isEmpty());
}

void TestCashHandler::refusedCashInStoresNothing_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("inspector");
    QTest::addColumn<int>("databaseAnswer");
    // Tells refusals made by the handler itself, with no call to the database, from those the
    // database makes after one call.
    QTest::addColumn<int>("databaseCalls");

    QTest::newRow("zero") << 0.0 << "Ivanov" << 0 << 0;
    QTest::newRow("negative") << -5.0 << "Ivanov" << 0 << 0;
    // 0.004 is above zero but rounds to 0.00, so the check has to look at the rounded amount.
    QTest::newRow("below a cent") << 0.004 << "Ivanov" << 0 << 0;
    QTest::newRow("no inspector") << 10.0 << "  " << 0 << 0;
    QTest::newRow("database refuses") << 10.0 << "Ivanov" << -1 << 1;
}

void TestCashHandler::refusedCashInStoresNothing()
{
    QFETCH(double, amount);
    QFETCH(QString, inspector);
    QFETCH(int, databaseAnswer);
    QFETCH(int, databaseCalls);
    m_db->registerCashInAnswer = databaseAnswer;
    CashHandler *cash = CashHandler::instance();
    // Read before the call and not assumed, since the handler may still remember an id from an
    // earlier test.
    const int lastBefore = cash->lastCashInId();
    QSignalSpy changed(cash, &CashHandler::cashChanged);

    // Callers see 0 for any of these refusals, also when the database answered -1; the reason is
    // in lastError().
    QCOMPARE(cash->registerCashIn(amount, inspector), 0);

    QCOMPARE(m_db->cashInCalls.size(), databaseCalls);
    QVERIFY(!cash->lastError().isEmpty());
    QCOMPARE(cash->lastCashInId(), lastBefore);
    QCOMPARE(changed.count(), 0);
}

void TestCashHandler::encashmentIsStoredForTheActiveOperator()
{
    m_db->maxEncashmentId = 4;
    CashHandler *cash = CashHandler::instance();
    QSignalSpy changed(cash, &CashHandler::cashChanged);

    // The highest id was 4, so 5 is returned and remembered as the last one.
    QCOMPARE(cash->registerEncashment(QStringLiteral("Petrov")), 5);

    QCOMPARE(m_db->encashmentCalls.size(), 1);
    QCOMPARE(m_db->encashmentCalls.at(0).inspector, QStringLiteral("Petrov"));
    QCOMPARE(m_db->encashmentCalls.at(0).serverId, 0);
    QCOMPARE(m_db->encashmentCalls.at(0).userId, -1);
    QCOMPARE(cash->lastEncashmentId(), 5);
    QCOMPARE(changed.count(), 1);
}

void TestCashHandler::refusedEncashment_data()
{
    QTest::addColumn<QString>("inspector");
    QTest::addColumn<int>("databaseAnswer");
    QTest::addColumn<int>("databaseCalls");

    QTest::newRow("no inspector") << "" << 0 << 0;
    QTest::newRow("cash movement refused") << "Petrov" << -1 << 1;
    // The database's -1 and -2 are different failures, yet both have to come back from the handler
    // as 0.
    QTest::newRow("row not stored") << "Petrov" << -2 << 1;
}

void TestCashHandler::refusedEncashment()
{
    QFETCH(QString, inspector);
    QFETCH(int, databaseAnswer);
    QFETCH(int, databaseCalls);
    m_db->registerEncashmentAnswer = databaseAnswer;
    CashHandler *cash = CashHandler::instance();
    const int lastBefore = cash->lastEncashmentId();
    QSignalSpy changed(cash, &CashHandler::cashChanged);

    QCOMPARE(cash->registerEncashment(inspector), 0);

    QCOMPARE(m_db->encashmentCalls.size(), databaseCalls);
    QVERIFY(!cash->lastError().isEmpty());
    // A refused encashment must not move the remembered id or announce a change of the cash.
    QCOMPARE(cash->lastEncashmentId(), lastBefore);
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TestCashHandler)
#include "tst_cashhandler.moc"
