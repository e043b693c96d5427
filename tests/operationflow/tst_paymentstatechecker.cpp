/*
 * Runs a PaymentStateChecker against a fake database and checks which signal it ends with, how
 * often it read the state and what it logged. Before each test init() puts a new FakeDatabase into
 * InstanceHolder, where the checker gets it from, and the test fills it by payment id before
 * calling start(). Spies are attached between newChecker() and start(), so that no signal is
 * missed. A checker deletes itself after finished, which is why tests that look at it later hold
 * it in a QPointer.
 */
#include <support/eventwaits.h>
#include <support/fakedatabase.h>

#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <operationflow/paymentstatechecker.h>

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeDatabase;

namespace {

const QList<PaymentStateCode::CodeId> checkComplete{PaymentStateCode::PsChecked};
// A state in neither list, such as PsPrepared or PsPaying, is not final: polling goes on until the
// ticks run out.
const QList<PaymentStateCode::CodeId> checkErrors{PaymentStateCode::PsCheckError, PaymentStateCode::PsError};

} // namespace

// Polling one payment's state once a second until complete, error, time-out
// or stop. Tick counts are small: each tick is a real second.
class TestPaymentStateChecker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void finalState_data();
    void finalState();
    void reachesCompleteLater();
    void timeout();
    void timeoutWithoutTicks_data();
    void timeoutWithoutTicks();
    void stopsSilently_data();
    void stopsSilently();
    void stopBeforeFirstTick();
    void unknownStateLogsEmptyName();

private:
    PaymentStateChecker* newChecker(qlonglong ptId, int userId);

    // Shared with InstanceHolder, so a test can fill it and read its records while the checker
    // uses it.
    QSharedPointer<FakeDatabase> m_db;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void TestPaymentStateChecker::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariant, so types such as AttributeList must be
    // registered before the first spy is built.
    registerCommonMetaTypes();
    // What counts is the polls and their outcome, not the second between two.
    PaymentStateChecker::setPollInterval(1);
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
}

void TestPaymentStateChecker::init()
{
    // A new fake starts with empty read records, so the exact counts of stateReads in the tests
    // hold whatever ran before.
    m_db.reset(new FakeDatabase);
    // This also puts a database back after the stopsSilently() row that replaces it with a null
    // pointer.
    InstanceHolder::instance()->put(QStringLiteral("database"), m_db);
    m_log->clear();
}

PaymentStateChecker* TestPaymentStateChecker::newChecker(qlonglong ptId, int userId)
{
    // The checker has no parent; the connection to deleteLater below is what frees it. A raw
    // pointer to it must not be used once finished has been emitted and the event loop has run.
    auto* checker = new PaymentStateChecker;
    checker->setPaymentId(ptId);
    checker->setUserId(userId);
    checker->setCompleteStates(checkComplete);
    checker->setErrorStates(checkErrors);
    connect(checker, &PaymentStateChecker::finished, checker, &QObject::deleteLater);
    return checker;
}

void TestPaymentStateChecker::finalState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<PaymentStateCode::CodeId>>("completeStates");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("checked is complete") << int(PaymentStateCode::PsChecked) << checkComplete << "complete";
    QTest::newRow("check error") << int(PaymentStateCode::PsCheckError) << checkComplete << "error";
    QTest::newRow("error") << int(PaymentStateCode::PsError) << checkComplete << "error";
    // PsError stays in the error list here, so this row fixes the order of the two tests: the
    // complete list is looked at first.
    QTest::newRow("in both lists counts as complete")
        << int(PaymentStateCode::PsError) << QList<PaymentStateCode::CodeId>{PaymentStateCode::PsError} << "complete";
}

void TestPaymentStateChecker::finalState()
{
    QFETCH(int, state);
    QFETCH(QList<PaymentStateCode::CodeId>, completeStates);
    QFETCH(QString, outcome);

    m_db->states.insert(42, PaymentStateCode::CodeId(state));
    m_db->attributes.insert(42, AttributeList{Attribute(QStringLiteral("account"), QStringLiteral("77"))});
    m_db->errorMessages.insert(42, QStringLiteral("Wrong account"));

    QPointer<PaymentStateChecker> checker = newChecker(42, 9);
    // Replaces the list newChecker() has set; only the last row really differs from it.
    checker->setCompleteStates(completeStates);
    QSignalSpy complete(checker, &PaymentStateChecker::checkingComplete);
    QSignalSpy error(checker, &PaymentStateChecker::checkingError);
    QSignalSpy timeout(checker, &PaymentStateChecker::checkingTimeout);
    QSignalSpy finished(checker, &PaymentStateChecker::finished);
    // One tick is enough for a final state. The large limit keeps the time-out from ending the run
    // first.
    checker->start(120);

    // wait() counts only signals that arrive during the wait, so the checker has to finish from
    // the event loop and not inside start().
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(timeout.count(), 0);
    // The pair is payment id and user id; 42 and 9 differ, so swapped arguments would show.
    QCOMPARE(m_db->stateReads.first(), qMakePair(qlonglong(42), 9));
    if (outcome == QLatin1String("complete")) {
        QCOMPARE(complete.count(), 1);
        QCOMPARE(error.count(), 0);
        QCOMPARE(complete.first().at(0).toLongLong(), 42);
        const auto attributes = complete.first().at(1).value<AttributeList>();
        QCOMPARE(attributes.size(), 1);
        QCOMPARE(attributes.first().value, QStringLiteral("77"));
        // The logged text begins with the signature of the logging method, so renaming
        // onTimerTick() or changing its signature means changing these strings too.
        QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT).last(),
                 QStringLiteral("[void PaymentStateChecker::onTimerTick()]\nChecking payment (id = 42) complete"));
    } else {
        QCOMPARE(error.count(), 1);
        QCOMPARE(complete.count(), 0);
        QCOMPARE(error.first().at(1).toString(), QStringLiteral("Wrong account"));
        // The error text is read for the active operator.
        QCOMPARE(m_db->errorMessageReads, (QList<QPair<qlonglong, qint32>>{qMakePair(qlonglong(42), -1)}));
        QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT).last(),
                 QStringLiteral("[void PaymentStateChecker::onTimerTick()]\nChecking payment (id = 42) error Wrong account"));
    }
    // deleteLater() acts only when the event loop runs again, so the pointer may still be set
    // right after finished.
    QTRY_VERIFY_WITH_TIMEOUT(checker.isNull(), TestSupport::untilTheTestTimesOut);
}

void TestPaymentStateChecker::reachesCompleteLater()
{
    m_db->states.insert(5, PaymentStateCode::PsPrepared);
    // Checked between the first poll and the second.
    m_db->nextStates.insert(5, {PaymentStateCode::PsChecked});
    PaymentStateChecker* checker = newChecker(5, 1);
    QSignalSpy complete(checker, &PaymentStateChecker::checkingComplete);
    QSignalSpy timeout(checker, &PaymentStateChecker::checkingTimeout);
    checker->start(5);

    QVERIFY(complete.wait(TestSupport::untilTheTestTimesOut));
    // The first tick reads PsPrepared and the second PsChecked. A third read would mean that
    // polling went on after the result.
    QCOMPARE(m_db->stateReads.size(), 2);
    QCOMPARE(timeout.count(), 0);
}

void TestPaymentStateChecker::timeout()
{
    m_db->states.insert(7, PaymentStateCode::PsPaying);
    QPointer<PaymentStateChecker> checker = newChecker(7, 1);
    QSignalSpy timeout(checker, &PaymentStateChecker::checkingTimeout);
    QSignalSpy finished(checker, &PaymentStateChecker::finished);
    checker->start(2);

    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(timeout.count(), 1);
    QCOMPARE(timeout.first().first().toLongLong(), 7);
    // The state is read at every tick, the time-out comes at the second.
    QCOMPARE(m_db->stateReads.size(), 2);
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT).last(),
             QStringLiteral("[void PaymentStateChecker::onTimerTick()]\nChecking payment (id = 7) timeout. State is PsPaying"));
    QTRY_VERIFY_WITH_TIMEOUT(checker.isNull(), TestSupport::untilTheTestTimesOut);
}

void TestPaymentStateChecker::timeoutWithoutTicks_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("timesOut");
    QTest::newRow("not final") << int(PaymentStateCode::PsPrepared) << true;
    QTest::newRow("already final") << int(PaymentStateCode::PsChecked) << false;
}

void TestPaymentStateChecker::timeoutWithoutTicks()
{
    QFETCH(int, state);
    QFETCH(bool, timesOut);
    m_db->states.insert(3, PaymentStateCode::CodeId(state));
    PaymentStateChecker* checker = newChecker(3, 1);
    QSignalSpy timeout(checker, &PaymentStateChecker::checkingTimeout);
    QSignalSpy complete(checker, &PaymentStateChecker::checkingComplete);
    QSignalSpy finished(checker, &PaymentStateChecker::finished);
    // Even with no ticks allowed the state is read once, and a final state found by that read wins
    // over the time-out: PsPrepared gives one time-out, PsChecked one completion.
    checker->start(0);

    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(timeout.count(), timesOut ? 1 : 0);
    QCOMPARE(complete.count(), timesOut ? 0 : 1);
    QCOMPARE(m_db->stateReads.size(), 1);
}

void TestPaymentStateChecker::stopsSilently_data()
{
    QTest::addColumn<qlonglong>("ptId");
    QTest::addColumn<bool>("withDatabase");
    QTest::newRow("payment never stored") << qlonglong(-1) << true;
    QTest::newRow("no payment") << qlonglong(0) << true;
    // The id is a valid one here, so the missing database alone is the reason to stop.
    QTest::newRow("no database") << qlonglong(12) << false;
}

void TestPaymentStateChecker::stopsSilently()
{
    QFETCH(qlonglong, ptId);
    QFETCH(bool, withDatabase);
    // m_db keeps the fake alive although InstanceHolder no longer has it, so the check of
    // stateReads below still works.
    if (!withDatabase)
        InstanceHolder::instance()->put(QStringLiteral("database"), QSharedPointer<QObject>());
    // Stored even under -1 and 0: a checker that polled regardless would find a complete state and
    // fail the checks below.
    m_db->states.insert(ptId, PaymentStateCode::PsChecked);

    QPointer<PaymentStateChecker> checker = newChecker(ptId, 1);
    QSignalSpy complete(checker, &PaymentStateChecker::checkingComplete);
    QSignalSpy error(checker, &PaymentStateChecker::checkingError);
    QSignalSpy timeout(checker, &PaymentStateChecker::checkingTimeout);
    QSignalSpy finished(checker, &PaymentStateChecker::finished);
    checker->start(3);

    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(finished.count(), 1);
    // Counts cannot be negative, so a zero sum means that none of the three signals was emitted;
    // finished alone tells the owner that it is over.
    QCOMPARE(complete.count() + error.count() + timeout.count(), 0);
    QVERIFY(m_db->stateReads.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(checker.isNull(), TestSupport::untilTheTestTimesOut);
}

void TestPaymentStateChecker::stopBeforeFirstTick()
{
    // A final state, so that a tick still firing after stop() would be seen as a completion.
    m_db->states.insert(8, PaymentStateCode::PsChecked);
    QPointer<PaymentStateChecker> checker = newChecker(8, 1);
    QSignalSpy complete(checker, &PaymentStateChecker::checkingComplete);
    QSignalSpy finished(checker, &PaymentStateChecker::finished);
    checker->start(3);
    checker->stop();

    // No event loop has run since start(), so finished must be emitted inside stop() itself.
    QCOMPARE(finished.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(checker.isNull(), TestSupport::untilTheTestTimesOut);
    // Past the first tick: nothing was read, nothing reported.
    QVERIFY(TestSupport::fireTimersDueWithin(2 * PaymentStateChecker::pollInterval()));
    QCOMPARE(complete.count(), 0);
    QVERIFY(m_db->stateReads.isEmpty());
    QVERIFY(m_db->errorMessageReads.isEmpty());
}

void TestPaymentStateChecker::unknownStateLogsEmptyName()
{
    // Code 1 is in neither list, so the single allowed tick ends in a time-out. Its name is empty,
    // and the expected message ends with the space after "is".
    m_db->states.insert(9, PaymentStateCode::CodeId(1));
    PaymentStateChecker* checker = newChecker(9, 1);
    QSignalSpy timeout(checker, &PaymentStateChecker::checkingTimeout);
    checker->start(1);
    QVERIFY(timeout.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT).last(),
             QStringLiteral("[void PaymentStateChecker::onTimerTick()]\nChecking payment (id = 9) timeout. State is "));
}

// The poll timer needs an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestPaymentStateChecker)

#include "tst_paymentstatechecker.moc"
