/*
 * Checks the encashment reports that are worked out from the movements in the cashbox table, both
 * for a stored encashment and for the period still running. Tests build the movements through
 * CashWorker with cash-ins, payments and encashments, then compare the range, amount, commission
 * and statistic of the report. A period is a range of cashbox ids: a stored one ends with the
 * encashment's own cash-out, and the next begins one id later. The movement ids therefore depend
 * on the order of the calls, and an added call shifts the expected numbers. Several tests compare
 * the totals with sums taken straight from the table.
 */
#include "cashbook.h"
#include "cashworker.h"
#include "dbfixture.h"

#include <common/utillity.h>
#include <support/testclock/testclock.h>

#include <QtTest>

namespace {

// Used for the "amount" field of a payment that pays out a transfer; that field holds the cash to
// hand over.
FieldShortInfo serviceField(const QString &name, const QString &value)
{
    FieldShortInfo field;
    field.name = name;
    field.value = value;
    return field;
}

// "type|count|amount" of each kind the operator has, ordered by kind.
QStringList itemsOf(const Statistic &statistic, int userId)
{
    // The kinds seen in these tests are 0 for payments, 1 for refunds, 2 for transfers sent, 3 for
    // transfers paid out and 4 for cash-ins. Whole amounts print without decimals, so 150.0
    // becomes "150".
    QStringList items;
    for (const StatisticItem &item : statistic.items(userId))
        items.append(QStringLiteral("%1|%2|%3").arg(item.type).arg(item.count).arg(item.amount));
    return items;
}

} // namespace

class TestSqliteWrkEncashment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unknownEncashment();
    void syncRecordIsNotFound();
    void storedEncashmentReport();
    void currentStateAfterAnEncashment();
    void currentStateBeforeTheFirstEncashment();
    void currentStateOfAnEmptyBox();
    void statisticByOperatorAndKind();
    void moneyTransfersAndRepeats();
    void refundTakesItsCommissionBack();
    void cashInAtTheEndOfAStoredPeriod();
    void otherOperatorsAmount();
    void failedQueriesLeaveDefaults();

private:
    // Movements of the cash-ins, one each, of the operator.
    void cashIns(const QList<double> &amounts, int userId)
    {
        // A failing QVERIFY leaves just this helper. The test is marked as failed but runs on with
        // fewer movements, so later mismatches may only be a result of it.
        for (double amount : amounts)
            QVERIFY(m_wrk->registerCashIn(amount, "Ivanov", 0, userId) > 0);
    }
    qlonglong lastMovement() const { return m_db->value("base", "SELECT max(id) FROM cashbox").toLongLong(); }

    QScopedPointer<DbFixture> m_db;
    QScopedPointer<CashWorker> m_wrk;
};

void TestSqliteWrkEncashment::initTestCase()
{
    // Before the first connection: the databases' clock is the program's.
    QVERIFY(TestClock::install());
}

void TestSqliteWrkEncashment::init()
{
    m_db.reset(new DbFixture);
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_wrk.reset(new CashWorker);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    // The report on the current state takes its userId from the active operator, even if the box
    // is empty.
    QVERIFY(m_wrk->setActiveUser(5));
    m_db->clearLog();
}

void TestSqliteWrkEncashment::cleanup()
{
    m_wrk->disconnectDB();
    m_wrk.reset();
    m_db.reset();
    // Some tests set the clock and others don't; releasing it here keeps a set moment from
    // reaching the next test.
    TestClock::release();
}

void TestSqliteWrkEncashment::unknownEncashment()
{
    cashIns({100}, 5);
    // There is a movement but no encashment, so the report stays at its defaults. This counts as a
    // normal answer and logs nothing.
    const Encashment encashment = m_wrk->getEncashmentInfo(1, true);
    QCOMPARE(encashment.ecId, 0);
    QCOMPARE(encashment.amount, 0.0);
    QCOMPARE(encashment.userId, 0);
    QCOMPARE(encashment.maxCashInId, 0);
    QVERIFY(encashment.statistic.isEmpty());
    QVERIFY(!encashment.startDate.isValid());
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkEncashment::syncRecordIsNotFound()
{
    cashIns({100}, 5);
    // This creates a row for encashment 3 that covers no movements: its startCBop is 0.
    m_wrk->updateLastSyncedEncashment(3, 77, 0, 0);
    QCOMPARE(m_db->value("base", "SELECT startCBop FROM encashment WHERE ecId=3"), QStringLiteral("0"));
    // A row whose startCBop is 0 is treated as if it weren't there, so not even its ecId is
    // returned.
    const Encashment encashment = m_wrk->getEncashmentInfo(3, true);
    QCOMPARE(encashment.ecId, 0);
    QCOMPARE(encashment.serverEcId, 0LL);
    QVERIFY(encashment.statistic.isEmpty());
}

void TestSqliteWrkEncashment::storedEncashmentReport()
{
    m_wrk->setSchemes("prv", {"default"});
    // Movement 1 is this cash-in, 2 and 3 are the payments and 4 is the encashment's own cash-out.
    // The amount is 500 + 100 + 50 = 650 and the commission 2.5 + 1.25 = 3.75.
    cashIns({500}, 5);
    QCOMPARE(m_wrk->pay("prv", 100, 5, 2.5), 1LL);
    QCOMPARE(m_wrk->pay("prv", 50, 5, 1.25), 2LL);
    QCOMPARE(m_wrk->registerEncashment("Sidorov", 4001, 5), 1);
    // The dates are set by hand to tell their sources apart: startDate comes from the first
    // movement of the period, postDate from the encashment row.
    QVERIFY(m_db->exec("base", "UPDATE cashbox SET postDate='2026-03-05 09:00:00' WHERE id=1;"
                               "UPDATE encashment SET postDate='2026-03-05 18:00:00'"));
    // The next period.
    cashIns({30}, 5);
    QCOMPARE(m_wrk->pay("prv", 10, 5, 1), 3LL);
    // The second period holds the cash-in as movement 5, the payment as 6 and this encashment's
    // cash-out as 7, which makes 30 + 10 = 40. It is registered by operator 6, though operator 5
    // took the money in.
    QCOMPARE(m_wrk->registerEncashment("Petrova", 4002, 6), 2);
    m_db->clearLog();

    Encashment first = m_wrk->getEncashmentInfo(1, true);
    QCOMPARE(first.ecId, 1);
    QCOMPARE(first.serverEcId, 4001LL);
    QCOMPARE(first.inspector, QStringLiteral("Sidorov"));
    QCOMPARE(first.userId, 5);
    QCOMPARE(first.startCBop, 1LL);
    QCOMPARE(first.endCBop, 4LL);
    QCOMPARE(first.startDate, QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    QCOMPARE(first.postDate, QDateTime(QDate(2026, 3, 5), QTime(18, 0)));
    QCOMPARE(first.amount, 650.0);
    // What the encashment took is what the movements had put in before it.
    QCOMPARE(Utillity::toCents(first.amount), CashBook::cents(*m_db, first.endCBop - 1));
    QCOMPARE(first.commission, 3.75);
    QCOMPARE(first.minPtId, 1LL);
    QCOMPARE(first.maxPtId, 2LL);
    QCOMPARE(first.minCashInId, 1);
    QCOMPARE(first.maxCashInId, 1);
    QCOMPARE(first.otherUsersAmount, 0.0);
    QCOMPARE(itemsOf(first.statistic, 5), QStringList({"0|2|150", "4|1|500"}));

    const Encashment second = m_wrk->getEncashmentInfo(2, false);
    QCOMPARE(second.startCBop, 5LL);
    QCOMPARE(second.endCBop, 7LL);
    QCOMPARE(second.userId, 6);
    QCOMPARE(second.amount, 40.0);
    // The sum up to movement 6 less the sum up to 4, so just what the second period brought in
    // before its own cash-out.
    QCOMPARE(Utillity::toCents(second.amount), CashBook::cents(*m_db, 6) - CashBook::cents(*m_db, 4));
    QVERIFY(second.statistic.isEmpty());
    // Without the statistic the range of payments stays at 0 as well, while the cash-in range and
    // the commission are still filled in.
    QCOMPARE(second.minPtId, 0LL);
    QCOMPARE(second.minCashInId, 2);
    QCOMPARE(second.maxCashInId, 2);
    QCOMPARE(second.commission, 1.0);
    // Operator 5 took the cash in; the encashment's own cash-out is
    // operator 6's.
    QCOMPARE(second.otherUsersAmount, 40.0);
    QCOMPARE(m_db->value("base", "SELECT SUM(CASE WHEN toBox=1 THEN amount ELSE -amount END) FROM cashbox "
                                 "WHERE userId<>6 AND id BETWEEN 5 AND 7"),
             QStringLiteral("40.0"));
    QVERIFY(m_db->lines().isEmpty());
    QCOMPARE(CashBook::mismatches(*m_db), QStringList());
}

void TestSqliteWrkEncashment::currentStateAfterAnEncashment()
{
    const QDateTime now(QDate(2026, 3, 6), QTime(9, 30));
    TestClock::set(now);
    // 39 movements, the encashment's own as the 40th, then 5 more.
    for (int i = 0; i < 39; ++i)
        QVERIFY(m_wrk->registerCashOperation(1, true, 0, 0, 0, 5) > 0);
    QCOMPARE(m_wrk->registerEncashment("Sidorov", 0, 5), 1);
    QCOMPARE(m_db->value("base", "SELECT endCBop FROM encashment"), QStringLiteral("40"));
    // Moves the encashment away from the clock's moment, so the test can tell the start of the new
    // period from its end.
    QVERIFY(m_db->exec("base", "UPDATE encashment SET postDate='2026-03-05 18:00:00'"));
    cashIns({10, 20, 30, 40, 50}, 5);
    m_db->clearLog();

    const Encashment current = m_wrk->getEncashmentInfoForCurrentState(true);
    // One past the last encashment's endCBop of 40. The five cash-ins bring the end to 45.
    QCOMPARE(current.startCBop, 41LL);
    QCOMPARE(current.endCBop, 45LL);
    QCOMPARE(current.startDate, QDateTime(QDate(2026, 3, 5), QTime(18, 0)));
    QCOMPARE(current.postDate, now);
    // No encashment has been made for this period yet, so it has no number of its own and none
    // from the server.
    QCOMPARE(current.ecId, 0);
    QCOMPARE(current.serverEcId, 0LL);
    QCOMPARE(current.userId, 5);
    QCOMPARE(current.amount, 150.0);
    // The encashment emptied the box, so the sum over the whole table is again just the 150 of the
    // current period.
    QCOMPARE(Utillity::toCents(current.amount), CashBook::cents(*m_db));
    // The 39 movements made directly are no cash-ins, so the numbering of the cash-ins starts at 1
    // here.
    QCOMPARE(current.minCashInId, 1);
    QCOMPARE(current.maxCashInId, 5);
    QCOMPARE(itemsOf(current.statistic, 5), QStringList("4|5|150"));
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkEncashment::currentStateBeforeTheFirstEncashment()
{
    m_wrk->setSchemes("prv", {"default"});
    cashIns({500}, 5);
    QCOMPARE(m_wrk->pay("prv", 100, 5, 3), 1LL);
    QCOMPARE(m_wrk->pay("prv", 50, 5, 2), 2LL);
    // With no encashment to start from, the period begins at the date of the first movement. This
    // sets it apart from the others.
    QVERIFY(m_db->exec("base", "UPDATE cashbox SET postDate='2026-03-01 08:00:00' WHERE id=1"));

    // Every movement since the first one belongs to the period.
    const Encashment current = m_wrk->getEncashmentInfoForCurrentState(true);
    QCOMPARE(current.startCBop, 1LL);
    QCOMPARE(current.endCBop, 3LL);
    QCOMPARE(current.startDate, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    QCOMPARE(current.amount, 650.0);
    QCOMPARE(current.commission, 5.0);
    QCOMPARE(current.minPtId, 1LL);
    QCOMPARE(current.maxPtId, 2LL);
    QCOMPARE(itemsOf(current.statistic, 5), QStringList({"0|2|150", "4|1|500"}));
}

void TestSqliteWrkEncashment::currentStateOfAnEmptyBox()
{
    const QDateTime now(QDate(2026, 3, 6), QTime(9, 30));
    TestClock::set(now);
    const Encashment current = m_wrk->getEncashmentInfoForCurrentState(true);
    QCOMPARE(current.startCBop, 0LL);
    QCOMPARE(current.endCBop, 0LL);
    // Without a movement or an encashment to take a date from, the period starts at the current
    // moment.
    QCOMPARE(current.startDate, now);
    QCOMPARE(current.amount, 0.0);
    QCOMPARE(current.userId, 5);
    QVERIFY(current.statistic.isEmpty());
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkEncashment::statisticByOperatorAndKind()
{
    m_wrk->setSchemes("prv", {"default"});
    m_wrk->setSchemes("other", {"default"});
    cashIns({500}, 5);
    QCOMPARE(m_wrk->pay("prv", 100, 5), 1LL);
    QCOMPARE(m_wrk->pay("prv", 50, 5), 2LL);
    QCOMPARE(m_wrk->pay("other", 7.5, 5), 3LL);
    // Payments are numbered per operator, so operator 6 gets number 1 again. A payment is known
    // only by its number together with its operator.
    QCOMPARE(m_wrk->pay("prv", 20, 6), 1LL);
    cashIns({60, 40}, 6);

    Encashment current = m_wrk->getEncashmentInfoForCurrentState(true);
    // Two providers of one kind are added up by the statistic.
    QCOMPARE(itemsOf(current.statistic, 5), QStringList({"0|3|157.5", "4|1|500"}));
    QCOMPARE(itemsOf(current.statistic, 6), QStringList({"0|1|20", "4|2|100"}));

    // A refund of 35 for one of the provider's payments.
    QVERIFY(m_wrk->registerCashOperation(35, false, 1, 0, 0, 5) > 0);
    // The report is a snapshot and has to be read again after a new movement.
    current = m_wrk->getEncashmentInfoForCurrentState(true);
    QCOMPARE(itemsOf(current.statistic, 5), QStringList({"0|3|157.5", "1|1|35", "4|1|500"}));
    // What the others than the active operator 5 put in: 20 + 60 + 40 of operator 6.
    QCOMPARE(current.otherUsersAmount, 120.0);
    // The same totals straight from the movements.
    QCOMPARE(m_db->rows("base", "SELECT userId, toBox, operationId>0, count(*), total(amount) FROM cashbox "
                                "GROUP BY userId, toBox, operationId>0 ORDER BY 1, 2, 3"),
             QStringList({"5|0|0|1|35.0", "5|1|0|3|157.5", "5|1|1|1|500.0", "6|1|0|1|20.0", "6|1|1|2|100.0"}));
}

void TestSqliteWrkEncashment::moneyTransfersAndRepeats()
{
    m_wrk->setSchemes("create", {"CreateMoneyTransfer"});
    m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});
    m_wrk->setSchemes("prv", {"default"});
    cashIns({1000}, 5);
    QCOMPARE(m_wrk->pay("create", 300, 5, 4), 1LL);
    // The cash paid out is the 250 of the service field, not the payment's amount of 1.
    QCOMPARE(m_wrk->pay("grant", 1, 5, 0, {serviceField("amount", "250")}), 2LL);
    QCOMPARE(m_wrk->pay("prv", 80, 5, 1), 3LL);
    // A repeat brings no cash of its own; one that has a movement anyway
    // counts like every movement, its commission too, so that the figures
    // add up to the box.
    const qlonglong repeat = m_wrk->pay("prv", 80, 5, 1, {}, 3, 5);
    QCOMPARE(repeat, 4LL);
    QVERIFY(m_wrk->registerCashOperation(80, true, repeat, 0, 0, 5) > 0);
    // Cash into the box for a pay-out provider's payment is cash taken, not
    // a pay-out; a refund of a transfer sent is a refund. Each kind moves
    // cash one way.
    QVERIFY(m_wrk->registerCashOperation(10, true, 2, 0, 0, 5) > 0);
    QVERIFY(m_wrk->registerCashOperation(300, false, 1, 0, 0, 5) > 0);

    const Encashment current = m_wrk->getEncashmentInfoForCurrentState(true);
    // Kind 0 adds up 80 for the payment, 80 for its repeat and the 10 taken in for payment 2,
    // which makes 170 in three movements.
    QCOMPARE(itemsOf(current.statistic, 5), QStringList({"0|3|170", "1|1|300", "2|1|300", "3|1|250", "4|1|1000"}));
    // The transfer sent was refunded with its commission.
    QCOMPARE(current.commission, 2.0);
    QCOMPARE(current.maxPtId, 4LL);
    // The terms follow the order of the movements; cash paid out is subtracted. The box holds 920.
    QCOMPARE(current.amount, 1000 + 300 - 250 + 80 + 80 + 10 - 300.0);
}

void TestSqliteWrkEncashment::refundTakesItsCommissionBack()
{
    // The day's movements are listed by the day they were dated on.
    TestClock::set(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    m_wrk->setSchemes("prv", {"default"});
    m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});
    Rate foreign;
    // One unit of this provider's currency counts as two in the dealer's, so the payment of 50.5
    // enters the box as 101 and its commission of 0.5 as 1.
    foreign.dealerRate = 2;
    m_wrk->setSchemes("fx", {"default"});
    m_wrk->setRate("fx", foreign);
    cashIns({6000}, 5);
    QCOMPARE(m_wrk->pay("prv", 2000, 5, 677.43), 1LL);
    QCOMPARE(m_wrk->pay("prv", 100.99, 5, 0.99), 2LL);
    QCOMPARE(m_wrk->pay("fx", 50.5, 5, 0.5), 3LL);
    QCOMPARE(m_wrk->pay("grant", 1, 5, 0, {serviceField("amount", "5000")}), 4LL);

    // The payment of 100.99 goes back whole, commission and all.
    Payment refund;
    refund.ptId = 2;
    refund.userId = 5;
    refund.amount = 100.99;
    refund.provider.providerId = "prv";
    refund.provider.rate = m_wrk->getRate("prv", 5);
    QVERIFY(m_wrk->changePaymentState(2, PaymentStateCode::PsPayError, PaymentResultCode::WrongAccount, "x", 5));
    // Books the 100.99 as cash going out, which shows up as kind 1 below. The payment itself stays
    // counted in kind 0.
    QVERIFY(m_wrk->registerPaymentCash(refund));
    m_db->clearLog();

    // The commission that stays is that of the payments kept, in the dealer
    // currency like the box: 677.43 and 1.00.
    const Encashment current = m_wrk->getEncashmentInfoForCurrentState(true);
    QCOMPARE(current.commission, 678.43);
    // Kind 0 is 2000 + 100.99 + 101 = 2201.99, the refunded payment included.
    QCOMPARE(itemsOf(current.statistic, 5), QStringList({"0|3|2201.99", "1|1|100.99", "3|1|5000", "4|1|6000"}));

    // The movement list counts the same movements the same way.
    const QDateTime today = TestClock::now();
    // Kind mapped to the count and the sum in cents. Whole cents can be added up and compared
    // exactly, which doubles can't.
    QMap<int, QPair<int, qint64>> listed;
    for (const CashOperation &operation : m_wrk->getCashOperations(today, today)) {
        ++listed[operation.operationType].first;
        listed[operation.operationType].second += Utillity::toCents(operation.amount);
    }
    for (const StatisticItem &item : current.statistic.items(5)) {
        // value() gives zeros for a kind that isn't listed, so a missing kind fails here.
        QCOMPARE(listed.value(item.type).first, item.count);
        QCOMPARE(listed.value(item.type).second, Utillity::toCents(item.amount));
    }
    // The loop goes through the kinds of the statistic; equal sizes rule out a kind that only the
    // list has.
    QCOMPARE(listed.size(), current.statistic.items(5).size());
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkEncashment::cashInAtTheEndOfAStoredPeriod()
{
    cashIns({100, 25}, 5);
    QCOMPARE(m_wrk->registerCashIn(40, "Ivanov", 0, 5), 3);
    // A period whose last movement is a cash-in, as an encashment row made
    // by hand says.
    QVERIFY(m_db->exec("base", "INSERT INTO encashment (ecId, amount, userId, inspector, startCBop, endCBop, "
                               "serverEcId, postDate) VALUES (1, 165, 5, 'Sidorov', 1, 3, 0, '2026-03-05 18:00:00')"));

    const Encashment stored = m_wrk->getEncashmentInfo(1, true);
    // The statistic of a stored period leaves out the movement at endCBop, which is normally the
    // encashment's own cash-out. Here it is the cash-in of 40, so 100 + 25 = 125 remains.
    QCOMPARE(itemsOf(stored.statistic, 5), QStringList("4|2|125"));
    // The range figures still take the whole period.
    QCOMPARE(stored.maxCashInId, 3);

    // Without the encashment row the same three movements form the current period. Its last
    // movement is an ordinary one and is counted, which gives 165.
    QVERIFY(m_db->exec("base", "DELETE FROM encashment"));
    const Encashment current = m_wrk->getEncashmentInfoForCurrentState(true);
    QCOMPARE(current.endCBop, 3LL);
    QCOMPARE(itemsOf(current.statistic, 5), QStringList("4|3|165"));
}

void TestSqliteWrkEncashment::otherOperatorsAmount()
{
    cashIns({300}, 5);
    QVERIFY(m_wrk->registerCashOperation(60, false, 0, 0, 0, 5) > 0);
    QCOMPARE(m_wrk->getEncashmentInfoForCurrentState(false).otherUsersAmount, 0.0);

    cashIns({200}, 6);
    // An operator's pay-outs reduce the figure: 200 taken in by operator 6 less 80 paid out by
    // operator 7 makes 120.
    QVERIFY(m_wrk->registerCashOperation(80, false, 9, 0, 0, 7) > 0);
    const Encashment current = m_wrk->getEncashmentInfoForCurrentState(false);
    QCOMPARE(current.otherUsersAmount, 120.0);
    QVERIFY(current.statistic.isEmpty());
    // The amount covers all three operators: 300 - 60 + 200 - 80 = 360.
    QCOMPARE(current.amount, 360.0);
}

void TestSqliteWrkEncashment::failedQueriesLeaveDefaults()
{
    cashIns({100}, 5);
    QCOMPARE(m_wrk->registerEncashment("Sidorov", 0, 5), 1);
    m_wrk->disconnectDB();
    m_db->clearLog();

    // The get variant returns a default report after a failure, just as for an unknown encashment.
    // The read variant below returns false and so tells the two apart.
    const Encashment stored = m_wrk->getEncashmentInfo(1, true);
    QCOMPARE(stored.ecId, 0);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), 1);
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT)
                .first()
                .startsWith(DbFixture::message("virtual bool SQLiteWrk::readEncashmentInfo(int, bool, Encashment&)",
                                               "Error find encashment: error in query: ")));
    Encashment unread;
    QVERIFY(!m_wrk->readEncashmentInfo(1, true, unread));

    m_db->clearLog();
    const Encashment current = m_wrk->getEncashmentInfoForCurrentState(true);
    QCOMPARE(current.startCBop, 0LL);
    QCOMPARE(current.amount, 0.0);
    QVERIFY(current.statistic.isEmpty());
    QStringList texts;
    // Cuts the line with the signature first, as it contains colons itself, then keeps the text up
    // to the first colon. The driver's error text after it is left out.
    for (const QString &line : m_db->messages(Log4Qt::Level::ERROR_INT))
        texts.append(line.section(QLatin1Char('\n'), 1).section(QLatin1Char(':'), 0, 0));
    // A failed query doesn't end the report: the following ones are still tried, so four errors
    // are logged in this order.
    QCOMPARE(texts, QStringList({"Error find max encashment Id", "Error find max id", "Error find getAmountInCashBox",
                                 "Error find cash operations"}));
    // One failed query among them is enough for false, though the get variant above still returned
    // a report.
    QVERIFY(!m_wrk->readEncashmentInfoForCurrentState(true, unread));
}

QTEST_GUILESS_MAIN(TestSqliteWrkEncashment)
#include "tst_sqlitewrkencashment.moc"
