/*
 * Tests the worker's cash side: every movement is a row of the cashbox table that carries the
 * balance after it, and cash-ins, encashments, payments, pay-outs and refunds must each leave
 * their own row and the movement together or nothing. A test builds its state through the worker,
 * may then damage a table by SQL or make inserts fail, and compares return values, rows and the
 * log. All tests share m_db and m_wrk, which init() builds anew for each test row under a clock
 * set to a known day. Tests that clear the log do so after the setup, so that what they find in it
 * comes from the step under test.
 */
#include "cashbook.h"
#include "cashworker.h"
#include "dbfixture.h"

#include <common/utillity.h>
#include <support/testclock/testclock.h>

#include <QtTest>

namespace {

// Keeps the order of the list, so that comparing the numbers checks the sorting as well.
QList<qlonglong> numbers(const FindedPaymentList &payments)
{
    QList<qlonglong> result;
    for (const FindedPayment &payment : payments)
        result.append(payment.ptId);
    return result;
}

// DbFixture::message builds the expected log text from this signature, so it has to change
// together with the parameters of the worker's method.
const char *cashOperation =
    "qlonglong SQLiteWrk::registerCashOperation(double, bool, qlonglong, int, int, qint32)";

// The value is text, as in a payment's data, which lets a test pass an amount that is no number.
FieldShortInfo serviceField(const QString &name, const QString &value)
{
    FieldShortInfo field;
    field.name = name;
    field.value = value;
    field.type = QStringLiteral("text");
    return field;
}

} // namespace

// Qt Test runs the private slots in their order here, and a slot with a _data partner once for
// each of its rows. The private helpers below read the tables by SQL, past the worker, so that the
// worker's own reading is not what confirms its writing.
class TestSqliteWrkCash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyBoxReadsZero();
    // A read that failed is told apart from an empty box.
    void failedReadIsNoEmptyBox();
    // A table the base cannot read, or a figure stored as text that is no
    // number: each report that holds it is told unread, never 0 or empty,
    // and the box's chain does not start again from 0.
    void figureNotReadIsNoFigure_data();
    void figureNotReadIsNoFigure();
    // A payment's amount or commission stored as text that is no number,
    // or a pay-out's amount to hand out: the payment says it was not read
    // and its figure is 0, never taken for one; a payments table the base
    // cannot read is no list.
    void paymentFigureNotReadIsNoFigure_data();
    void paymentFigureNotReadIsNoFigure();
    // On each road that moves a payment's cash: nothing moves, nothing is
    // paid, handed out or due to print on an amount not read, and the
    // refusal is logged.
    void cashNeverMovesOnAnAmountNotRead_data();
    void cashNeverMovesOnAnAmountNotRead();
    void movementsKeepTheBalanceChain();
    void payOutBeyondTheBoxIsRefused();
    void balanceIsComparedInCents();
    void negativeAmountIsRefused();
    void activeOperatorStandsForMinusOne();
    void movementJoinsTheCallersTransaction();
    void paymentCash_data();
    void paymentCash();

    void cashInStoresItsRowAndMovement();
    void cashInOfNothing_data();
    void cashInOfNothing();
    void cashInFailureLeavesNothing_data();
    void cashInFailureLeavesNothing();
    void encashmentTakesTheWholeBox();
    void encashmentFailureLeavesNothing_data();
    void encashmentFailureLeavesNothing();
    void cashRefillInfo();

    void storedPaymentBringsItsCash();
    void payOutTheBoxCannotCoverIsNotStored();
    void checkedPayOutLeavesTheBoxOncePaid();
    void payOutOrderIsDueWithTheCashOut();
    void payOutOrderOfAnEarlierVersion();
    // The open pay-outs, each in its moment: owed (paid, cash in the box),
    // maybe owed (sent, not final), owed its order; none done or not sent.
    void openPayOutsEachInItsMoment();
    void payOutOrderNotRecordedKeepsTheCash_data();
    void payOutOrderNotRecordedKeepsTheCash();
    void refundTakesThePaymentsCash();
    void refundIsRefused_data();
    void refundIsRefused();
    void refundOnlyOfAFailedPayment_data();
    void refundOnlyOfAFailedPayment();

    void cashInSyncRecord();
    void encashmentSyncRecord();

    void movementListByDay();
    void movementKinds();

private:
    // Movements as "id|amount|toBox|ptId|operationId|encId|userId|balance".
    QStringList movements() const
    {
        // Sorted by id, so last() is the newest movement. The date is left out and checked on its
        // own where it matters. Example: 1|500.0|1|0|1|0|3|500.0 is movement 1, 500 into the box
        // for cash-in 1, by operator 3, with 500 in the box after it.
        return m_db->rows("base", "SELECT id, amount, toBox, ptId, operationId, encId, userId, balance "
                                  "FROM cashbox ORDER BY id");
    }

    // Breaks every insert into the table from now on.
    void refuseInserts(const QString &table)
    {
        // RAISE(ABORT) undoes the refused statement alone and leaves the transaction open with its
        // earlier changes. Whether those disappear too is then up to the worker's rollback, which
        // is what the tests with this helper look at. The name holds the table, so several tables
        // can be refused at once.
        QVERIFY(m_db->exec("base", QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 "
                                                  "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                                       .arg(table)));
    }
    void verifyChain() const
    {
        // Checks the rows first, then the worker's balance against the one CashBook finds. Both
        // balances are compared as whole cents, since sums of binary fractions may differ in their
        // last digits. A QCOMPARE that fails here records the failure but returns from this helper
        // only.
        QCOMPARE(CashBook::mismatches(*m_db), QStringList());
        QCOMPARE(Utillity::toCents(m_wrk->getAmountInCashBox()), CashBook::cents(*m_db));
    }
    // The recorded orders as "ptId|userId|printed".
    QStringList payOutOrders() const
    {
        // Sorted by operator before number, so the expected lists do not depend on the order in
        // which orders were recorded.
        return m_db->rows("base", "SELECT ptId, userId, printed FROM payOutOrder ORDER BY userId, ptId");
    }
    // A pay-out of 120.50 to operator 3, stored check-only, sent and paid by
    // the gateway: its cash is still in the box.
    qlonglong paidPayOut()
    {
        // The scheme makes "grant" a pay-out provider, whose cash is the "amount" service field,
        // 120.5, and not the payment's own amount of 1. The last argument of pay() stores it
        // check-only, and the false given to resetOnlyCheck() makes it real without moving cash.
        // No step looks at the box, so it need not cover the pay-out yet. Returns -1 when a step
        // fails; callers compare the number.
        m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});
        const qlonglong ptId = m_wrk->pay("grant", 1, 3, 0, {serviceField("amount", "120.5")}, 0, 0, true);
        if (ptId <= 0 || !m_wrk->resetOnlyCheck(ptId, 3, false)
            || !m_wrk->changePaymentState(ptId, PaymentStateCode::PsComplete, PaymentResultCode::Success, QString(), 3))
            return -1;
        return ptId;
    }
    // A new worker on the same files, as after the program's restart.
    void restart()
    {
        // The old worker lets go of the databases before the new one connects to the same ones.
        // Only what is stored there carries over; the schemes are set on the worker, so the new
        // one is given them again.
        m_wrk->disconnectDB();
        m_wrk.reset(new CashWorker);
        m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});
        QVERIFY(m_wrk->connectDB(m_db->databases()));
    }
    QString state(qlonglong ptId, int userId) const
    {
        // In SQL a NULL in one of the four columns makes the whole joined text NULL, so an
        // expected text such as PsReturned|WrongAccount|Wrong|Refund time also shows that each of
        // them is filled.
        return m_db->value("base", QStringLiteral("SELECT stateId || '|' || payResultCode || '|' || errorMsg || '|' "
                                                  "|| comment FROM payTransaction WHERE ptId=%1 AND userId=%2")
                                       .arg(ptId)
                                       .arg(userId));
    }

    // Declared before the worker, so it is destroyed after it: members go in reverse order, and
    // the worker uses the databases of the fixture.
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<CashWorker> m_wrk;
};

void TestSqliteWrkCash::initTestCase()
{
    // Before the first connection: the databases' clock is the program's.
    QVERIFY(TestClock::install());
}

void TestSqliteWrkCash::init()
{
    // Today's movements are read by the day they were dated on.
    TestClock::set(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    // The databases must exist before the worker connects. Clearing the log at the end removes
    // what connecting wrote, so a test may ask for an empty log without caring about its setup.
    m_db.reset(new DbFixture);
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_wrk.reset(new CashWorker);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    m_db->clearLog();
}

void TestSqliteWrkCash::cleanup()
{
    // The reverse of init(): worker first, then the databases it was connected to, and the clock
    // last. Some tests have disconnected already, so disconnectDB() is also called here on a
    // worker without a connection.
    m_wrk->disconnectDB();
    m_wrk.reset();
    m_db.reset();
    TestClock::release();
}

void TestSqliteWrkCash::emptyBoxReadsZero()
{
    // An empty box is an ordinary answer: 0 and nothing in the log.
    QCOMPARE(m_wrk->getAmountInCashBox(), 0.0);
    QVERIFY(m_db->lines().isEmpty());

    // Without a connection this getter also returns 0, so the logged error is the only difference
    // from an empty box. Callers that must tell the two apart use readAmountInCashBox(), tested
    // next.
    m_wrk->disconnectDB();
    QCOMPARE(m_wrk->getAmountInCashBox(), 0.0);
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    // Only the beginning is compared; the rest of the message, after "error in query", is left
    // open.
    QVERIFY2(errors.first().startsWith(DbFixture::message("virtual double SQLiteWrk::getAmountInCashBox()",
                                                           "Error find getAmountInCashBox: error in query: ")),
             qPrintable(errors.first()));
}

void TestSqliteWrkCash::failedReadIsNoEmptyBox()
{
    // Starts at -1, a value no box has, so that the 0 below proves that the read has set it.
    double amount = -1;
    QVERIFY(m_wrk->readAmountInCashBox(amount));
    QCOMPARE(amount, 0.0);
    QCOMPARE(m_wrk->registerCashIn(250.5, "Ivanov", 0, 3), 1);
    QVERIFY(m_wrk->readAmountInCashBox(amount));
    QCOMPARE(amount, 250.5);

    // The connection stays open and only the query fails. The table keeps its rows under the other
    // name.
    QVERIFY(m_db->exec("base", "ALTER TABLE cashbox RENAME TO unreadable"));
    QVERIFY(!m_wrk->readAmountInCashBox(amount));
    // A failed read sets the amount to 0 instead of leaving the 250.5 of the read before, so a
    // caller who ignores the result does not go on with an old figure.
    QCOMPARE(amount, 0.0);
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(DbFixture::message("virtual bool SQLiteWrk::readAmountInCashBox(double&)",
                                                           "Error find getAmountInCashBox: error in query: ")),
             qPrintable(errors.first()));
}

void TestSqliteWrkCash::figureNotReadIsNoFigure_data()
{
    // Each flag says whether one report can still be read after the damage. The rows show which
    // report rests on which table: damage must stop the reports that hold the figure and leave the
    // others alone.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("boxRead");
    QTest::addColumn<bool>("movementsRead");
    QTest::addColumn<bool>("openPeriodRead");
    QTest::addColumn<bool>("encashmentRead");
    QTest::addColumn<bool>("cashInRead");

    // Cash-ins 1 and 2 (movements 1, 2), encashment 1 (movement 3), a
    // payment (movement 4) and cash-in 3 (movement 5).
    QTest::newRow("movements unreadable") << "ALTER TABLE cashbox RENAME TO unreadable" << false << false << false
                                          << false << true;
    // SQLite keeps text that is no number as text even in a numeric column, which is how such a
    // figure can be stored at all. Movement 5 lies after encashment 1, so that report is still
    // read, while the box and the open period, which end with this balance, are not.
    QTest::newRow("newest balance no number") << "UPDATE cashbox SET balance='1 290,50' WHERE id=5" << false << false
                                              << false << true << true;
    // Movement 2 belongs to the period that encashment 1 closed. The newest balance and the open
    // period do not touch it, but the day's list holds it and fails.
    QTest::newRow("closed period's amount no number") << "UPDATE cashbox SET amount='abc' WHERE id=2" << true
                                                      << false << true << false << true;
    // No WHERE is needed, there is one payment. Its movement, number 4, is in the open period, so
    // the closed one is still read.
    QTest::newRow("payment's commission no number") << "UPDATE payTransaction SET dealerCommission='x'" << true
                                                    << false << false << true << true;
    // Only the encashment's own report holds this figure; the balance is taken from the movements,
    // so the box can go on.
    QTest::newRow("encashment's amount no number") << "UPDATE encashment SET amount='all'" << true << true << true
                                                   << false << true;
    // An empty text is no number either and must not be read as 0.
    QTest::newRow("cash-in's amount no number") << "UPDATE toBoxOperation SET amount='' WHERE id=3" << true << true
                                                << true << true << false;
}

void TestSqliteWrkCash::figureNotReadIsNoFigure()
{
    QFETCH(QString, damage);
    QFETCH(bool, boxRead);
    QFETCH(bool, movementsRead);
    QFETCH(bool, openPeriodRead);
    QFETCH(bool, encashmentRead);
    QFETCH(bool, cashInRead);

    // Leaves two periods. The first holds 500 + 120.5 = 620.5 and is closed by encashment 1; the
    // open one holds the payment of 250.5 and the cash-in of 40, 290.5 together, with the
    // payment's commission of 2.5.
    m_wrk->setSchemes("prv", {"default"});
    QVERIFY(m_wrk->setActiveUser(3));
    QCOMPARE(m_wrk->registerCashIn(500, "Ivanov", 0, 3), 1);
    QCOMPARE(m_wrk->registerCashIn(120.5, "Ivanov", 0, 3), 2);
    QCOMPARE(m_wrk->registerEncashment("Sidorov", 0, 3), 1);
    QCOMPARE(m_wrk->pay("prv", 250.5, 3, 2.5), 1LL);
    QCOMPARE(m_wrk->registerCashIn(40, "Ivanov", 0, 3), 3);
    QVERIFY(m_db->exec("base", damage));
    // The log is cleared after the damage, so the error asked for below comes from the reads.
    m_db->clearLog();

    double inBox = -1;
    // Either the whole figure or 0: 290.5 when read, 0 when not, and in both cases no longer the
    // -1 it started with.
    QCOMPARE(m_wrk->readAmountInCashBox(inBox), boxRead);
    QCOMPARE(inBox, boxRead ? 290.5 : 0.0);
    QList<CashOperation> operations;
    // From now to now still covers the whole day, and all five movements are dated on it.
    QCOMPARE(m_wrk->readCashOperations(TestClock::now(), TestClock::now(), operations),
             movementsRead);
    // One figure not read empties the whole list: the four sound movements are not returned, since
    // a list with a gap would look complete.
    QCOMPARE(operations.size(), movementsRead ? 5 : 0);
    Encashment openPeriod;
    QCOMPARE(m_wrk->readEncashmentInfoForCurrentState(true, openPeriod), openPeriodRead);
    if (openPeriodRead) {
        QCOMPARE(openPeriod.amount, 290.5);
        QCOMPARE(openPeriod.commission, 2.5);
    }
    Encashment encashment;
    QCOMPARE(m_wrk->readEncashmentInfo(1, true, encashment), encashmentRead);
    if (encashmentRead)
        QCOMPARE(encashment.amount, 620.5);
    CashRefillInfo cashIn;
    QCOMPARE(m_wrk->readCashRefillInfo(3, cashIn), cashInRead);
    // The amount is 0 when unread, never the 40 that was paid in.
    QCOMPARE(cashIn.amount, cashInRead ? 40.0 : 0.0);
    QVERIFY(!m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());

    // Cash moved on a balance nobody read would start the box again from 0.
    QCOMPARE(m_wrk->registerCashIn(10, "Ivanov", 0, 3) > 0, boxRead);
    if (boxRead)
        QCOMPARE(m_wrk->getAmountInCashBox(), 300.5);
}

void TestSqliteWrkCash::paymentFigureNotReadIsNoFigure_data()
{
    // The list flag covers the whole look-up, the next two the damaged payment's own figures.
    // Unlike the movements, a payment with a damaged figure stays in the list and says so itself.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("listRead");
    QTest::addColumn<bool>("amountRead");
    QTest::addColumn<bool>("commissionRead");
    // Found by its number: its hash holds the amount paid and the commission.
    QTest::addColumn<bool>("found");

    // Payment 1 of 40 with 2 commission, pay-out 2 of 120.50.
    QTest::newRow("amount") << "UPDATE payTransaction SET dealerToPay='x' WHERE ptId=1" << true << false << true
                            << true;
    QTest::newRow("commission") << "UPDATE payTransaction SET dealerCommission='2,00' WHERE ptId=1" << true << true
                                << false << true;
    // This payment stays in the list but is not found by its number. Although dealerToPay itself
    // is sound here, the amount counts as not read and is given as 0.
    QTest::newRow("amount paid to the provider") << "UPDATE payTransaction SET toPay='' WHERE ptId=1" << true
                                                 << false << true << false;
    // A pay-out's amount has no column of its own but lies in the XML of the data column. The
    // angle brackets tie the change to the text of an element.
    QTest::newRow("pay-out's amount") << "UPDATE payTransaction SET data=replace(data, '>120.5<', '>сто<') "
                                         "WHERE ptId=2"
                                      << true << false << true << true;
    QTest::newRow("payments unreadable") << "ALTER TABLE payTransaction RENAME TO unreadable" << false << false
                                         << false << false;
}

void TestSqliteWrkCash::paymentFigureNotReadIsNoFigure()
{
    QFETCH(QString, damage);
    QFETCH(bool, listRead);
    QFETCH(bool, amountRead);
    QFETCH(bool, commissionRead);
    QFETCH(bool, found);

    // The order fixes the numbers used by the rows: the payment becomes 1 and the pay-out 2. Both
    // are brought to PsComplete, the one state the list below asks for.
    QCOMPARE(m_wrk->registerCashIn(500, "Ivanov", 0, 3), 1);
    m_wrk->setSchemes("prv", {"default"});
    QCOMPARE(m_wrk->pay("prv", 42, 3, 2), 1LL);
    QVERIFY(m_wrk->changePaymentState(1, PaymentStateCode::PsComplete, PaymentResultCode::Success, QString(), 3));
    QCOMPARE(paidPayOut(), 2LL);
    // The row's own SQL tells which payment is damaged; a damage that does not name number 2
    // counts for payment 1.
    const qlonglong damaged = damage.contains("ptId=2") ? 2 : 1;
    QVERIFY(m_db->exec("base", damage));
    m_db->clearLog();

    // Starts with one entry, so that an empty list after a failed read shows that the read has
    // cleared it.
    FindedPaymentList listed{FindedPayment()};
    const QList<PaymentStateCode::CodeId> paid{PaymentStateCode::PsComplete};
    QCOMPARE(m_wrk->readPaymentsByStatusAndDate(paid, TestClock::now(), TestClock::now(),
                                                false, 3, 0, listed),
             listRead);
    QVERIFY(!m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
    // A table that cannot be read has no payments to look at, so the row ends here.
    if (!listRead) {
        QVERIFY(listed.isEmpty());
        return;
    }
    // Newest first, the pay-out before the payment. The index choice below rests on this order.
    QCOMPARE(numbers(listed), (QList<qlonglong>{2, 1}));
    // Told once per run: the list is read again every few seconds.
    m_db->clearLog();
    QVERIFY(m_wrk->readPaymentsByStatusAndDate(paid, TestClock::now(), TestClock::now(),
                                               false, 3, 0, listed));
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
    // In the list {2, 1} payment 2 is at index 0 and payment 1 at index 1; the other entry is the
    // undamaged one, which must not suffer from its neighbour.
    const FindedPayment &row = listed.at(damaged == 2 ? 0 : 1);
    const FindedPayment &sound = listed.at(damaged == 2 ? 1 : 0);
    QVERIFY(sound.figuresRead());
    QCOMPARE(row.amountRead, amountRead);
    QCOMPARE(row.commissionRead, commissionRead);
    // The figure that counts is payOutAmount for a pay-out, 120.5, and dealerToPay for a payment,
    // 42 - 2 = 40. When not read it is 0, whatever text the base holds.
    QCOMPARE(row.payOut ? row.payOutAmount : row.dealerToPay, amountRead ? (row.payOut ? 120.5 : 40.0) : 0.0);
    // The pay-out was stored with no commission, so 0 is its true figure; only payment 1 has the
    // 2.
    QCOMPARE(row.dealerCommission, commissionRead && !row.payOut ? 2.0 : 0.0);

    const FindedPayment byNumber = m_wrk->findPaymentById(damaged, 3);
    // A number of 0 stands for a payment not found.
    QCOMPARE(byNumber.ptId, found ? damaged : 0);
    if (found)
        QCOMPARE(byNumber.figuresRead(), false);
}

void TestSqliteWrkCash::cashNeverMovesOnAnAmountNotRead_data()
{
    // The road picks the worker's method: "made real" is resetOnlyCheck() with cash, "handed out"
    // is registerPayOutCash(), and "refunded" is registerPaymentCash(). The message is the refusal
    // each of them has to log.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");

    const QString stays = QStringLiteral(": the payment stays check-only");
    // The log shows the stored texts as they are, next to the sound figure: of 42 with 2
    // commission, the amount is 40.
    QTest::newRow("made real, amount") << "made real" << "UPDATE payTransaction SET dealerToPay='сорок'"
                                       << "Cash movement refused for payment with id = 1 and userId = 3, its amount "
                                          "'сорок' or commission '2' is no number"
                                              + stays;
    QTest::newRow("made real, commission") << "made real" << "UPDATE payTransaction SET dealerCommission=''"
                                           << "Cash movement refused for payment with id = 1 and userId = 3, its "
                                              "amount '40' or commission '' is no number"
                                                  + stays;
    // A text that merely begins with digits must not be read as the number it begins with.
    QTest::newRow("handed out") << "handed out"
                                << "UPDATE payTransaction SET data=replace(data, '>120.5<', '>1 2O,5<')"
                                << "Pay-out 1 of user 3 holds no amount to hand out: no cash moves";
    // Renames the field in the XML, so the pay-out has no "amount" at all. It is refused with the
    // same message as one that is no number.
    QTest::newRow("handed out, amount missing") << "handed out"
                                                << "UPDATE payTransaction SET data=replace(data, 'name=\"amount\"', "
                                                   "'name=\"sum\"')"
                                                << "Pay-out 1 of user 3 holds no amount to hand out: no cash moves";
    QTest::newRow("refunded, amount") << "refunded" << "UPDATE payTransaction SET dealerToPay='x'"
                                      << "Payment 1 of user 3 is not refunded: its amount or commission could not "
                                         "be read";
    // This damage is met earlier than the one above: the look-up by number does not return the
    // payment, so the refusal speaks of a payment not found.
    QTest::newRow("refunded, amount paid to the provider") << "refunded" << "UPDATE payTransaction SET toPay='x'"
                                                           << "Payment 1 of user 3 not found for refund";
}

void TestSqliteWrkCash::cashNeverMovesOnAnAmountNotRead()
{
    QFETCH(QString, road);
    QFETCH(QString, damage);
    QFETCH(QString, message);

    // With 500 in the box each road could be covered, so a refusal cannot come from a lack of
    // cash.
    QCOMPARE(m_wrk->registerCashIn(500, "Ivanov", 0, 3), 1);
    m_wrk->setSchemes("prv", {"default"});
    if (road == "handed out") {
        QCOMPARE(paidPayOut(), 1LL);
    } else {
        // Stored check-only for "made real", so that its cash is still to come in. For "refunded"
        // it is stored with its cash and then fails, as only a failed payment gets as far as the
        // amount check.
        QCOMPARE(m_wrk->pay("prv", 42, 3, 2, {}, 0, 0, road == "made real"), 1LL);
        if (road == "refunded")
            QVERIFY(m_wrk->changePaymentState(1, PaymentStateCode::PsPayError, PaymentResultCode::WrongAccount,
                                              "Wrong", 3));
    }
    QVERIFY(m_db->exec("base", damage));
    // These four columns would change if the payment were made real, refunded, handed out or due
    // to print. There is one payment, so one row holds them all.
    const QString payment = "SELECT onlyCheck, stateId, cashHandedOut, receiptDue FROM payTransaction";
    const QString before = m_db->value("base", payment);
    const QStringList movementsBefore = movements();
    m_db->clearLog();

    bool moved = true;
    if (road == "made real") {
        moved = m_wrk->resetOnlyCheck(1, 3, true);
    } else if (road == "handed out") {
        moved = m_wrk->registerPayOutCash(1, 3);
    } else {
        // The caller names a sound amount of 42, but the refund must still be refused: the figures
        // stored with the payment count, not those in the request.
        Payment refund;
        refund.ptId = 1;
        refund.userId = 3;
        refund.amount = 42;
        refund.comment = "Refund time";
        moved = m_wrk->registerPaymentCash(refund);
    }
    QVERIFY(!moved);
    QCOMPARE(movements(), movementsBefore);
    QCOMPARE(m_db->value("base", payment), before);
    QVERIFY(payOutOrders().isEmpty());
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM refundReturn"), QStringLiteral("0"));
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    // The message has to begin right after the header line, which ends in a bracket. Other errors
    // may be logged beside it, so the messages are joined and searched.
    QVERIFY2(errors.join("\n").contains("]\n" + message), qPrintable(errors.join("\n---\n")));
    verifyChain();
}

void TestSqliteWrkCash::movementsKeepTheBalanceChain()
{
    // The arguments are amount, direction, payment, cash-in, encashment and operator, and the
    // result is the movement's number. There is one box for all operators: operator 4 takes 20.25
    // from what operator 3 put in, 500 + 120.5 - 20.25 = 600.25.
    QCOMPARE(m_wrk->registerCashOperation(500, true, 0, 1, 0, 3), 1LL);
    QCOMPARE(m_wrk->registerCashOperation(120.5, true, 7, 0, 0, 3), 2LL);
    QCOMPARE(m_wrk->registerCashOperation(20.25, false, 8, 0, 0, 4), 3LL);
    QCOMPARE(m_wrk->getAmountInCashBox(), 600.25);
    QCOMPARE(movements(), QStringList({"1|500.0|1|0|1|0|3|500.0", "2|120.5|1|7|0|0|3|620.5",
                                       "3|20.25|0|8|0|0|4|600.25"}));
    // Dated by the program's clock, as SQLite's date functions read it.
    QCOMPARE(m_db->value("base", "SELECT postDate FROM cashbox WHERE id=3"), QStringLiteral("2026-03-05 12:00:00"));
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkCash::payOutBeyondTheBoxIsRefused()
{
    // A refusal returns -1, logs one error and writes no row. It uses up no number either, so the
    // next movement below is 2.
    QCOMPARE(m_wrk->registerCashOperation(100, true, 0, 1, 0, 3), 1LL);
    QCOMPARE(m_wrk->registerCashOperation(150, false, 9, 0, 0, 3), -1LL);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT),
             QStringList(DbFixture::message(cashOperation, "not enough money for cash operation!")));
    QCOMPARE(movements().size(), 1);

    // The whole box may go.
    QCOMPARE(m_wrk->registerCashOperation(100, false, 9, 0, 0, 3), 2LL);
    QCOMPARE(m_wrk->getAmountInCashBox(), 0.0);
    // At a balance of 0 a single cent is already too much; the row count shows that nothing was
    // written.
    QCOMPARE(m_wrk->registerCashOperation(0.01, false, 10, 0, 0, 3), -1LL);
    QCOMPARE(movements(), QStringList({"1|100.0|1|0|1|0|3|100.0", "2|100.0|0|9|0|0|3|0.0"}));
}

void TestSqliteWrkCash::balanceIsComparedInCents()
{
    // Each round takes out exactly what it put in, with amounts whose binary sums miss the decimal
    // ones, once above and once below.
    QVERIFY(m_wrk->registerCashOperation(0.1, true, 1, 0, 0, 3) > 0);
    QVERIFY(m_wrk->registerCashOperation(0.2, true, 2, 0, 0, 3) > 0);
    // 0.1 + 0.2 is a little above 0.3 in binary, 0.7 + 0.1 a little below 0.8.
    QVERIFY(m_wrk->registerCashOperation(0.3, false, 3, 0, 0, 3) > 0);
    QVERIFY(m_wrk->registerCashOperation(0.7, true, 4, 0, 0, 3) > 0);
    QVERIFY(m_wrk->registerCashOperation(0.1, true, 5, 0, 0, 3) > 0);
    // As doubles, 0.7 + 0.1 is less than 0.8 and the pay-out would be refused for lack of cash; in
    // cents both sides are 80.
    QVERIFY(m_wrk->registerCashOperation(0.8, false, 6, 0, 0, 3) > 0);
    // The balance may keep a tiny remainder as a double, so it is compared in cents. That
    // remainder must not let another cent out, as the next line checks.
    QCOMPARE(Utillity::toCents(m_wrk->getAmountInCashBox()), 0LL);
    QVERIFY(m_wrk->registerCashOperation(0.01, false, 7, 0, 0, 3) < 0);
}

void TestSqliteWrkCash::negativeAmountIsRefused()
{
    // Gives the box 50, so that the refusals below cannot be due to an empty box.
    QVERIFY(m_wrk->registerCashOperation(50, true, 0, 1, 0, 3) > 0);
    // Out of the box by a negative amount would put cash in.
    QCOMPARE(m_wrk->registerCashOperation(-10, false, 4, 0, 0, 3), -1LL);
    QCOMPARE(m_wrk->registerCashOperation(-10, true, 4, 0, 0, 3), -1LL);
    // Comparisons with NaN are false, so a plain test for an amount below 0 would let it through,
    // and every balance after it would be NaN too.
    QCOMPARE(m_wrk->registerCashOperation(qQNaN(), true, 4, 0, 0, 3), -1LL);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), 3);
    QCOMPARE(movements().size(), 1);
    // A movement of nothing is allowed: an empty box is encashed that way.
    QCOMPARE(m_wrk->registerCashOperation(0, false, 0, 0, 1, 3), 2LL);
}

void TestSqliteWrkCash::activeOperatorStandsForMinusOne()
{
    // An operator of -1 means the active one; the row must hold 42, not -1.
    QVERIFY(m_wrk->setActiveUser(42));
    QVERIFY(m_wrk->registerCashOperation(10, true, 0, 1, 0, -1) > 0);
    QCOMPARE(m_db->value("base", "SELECT userId FROM cashbox"), QStringLiteral("42"));
}

void TestSqliteWrkCash::movementJoinsTheCallersTransaction()
{
    // The worker's own connection, so the caller's transaction includes the movements. SQLite does
    // not nest transactions, so the worker must notice the open one and leave its commit or
    // rollback to the caller.
    QSqlDatabase base = m_wrk->base();
    QVERIFY(base.transaction());
    QVERIFY(m_wrk->registerCashOperation(70, true, 1, 0, 0, 3) > 0);
    // The second movement sees the first one's balance before the commit.
    QCOMPARE(m_wrk->registerCashOperation(30, true, 2, 0, 0, 3), 2LL);
    QCOMPARE(m_wrk->getAmountInCashBox(), 100.0);
    // The rollback takes both movements with it. Their numbers become free again, which is why the
    // next movement is 1 and not 3.
    QVERIFY(base.rollback());
    QCOMPARE(m_wrk->getAmountInCashBox(), 0.0);
    QVERIFY(movements().isEmpty());

    QVERIFY(base.transaction());
    QCOMPARE(m_wrk->registerCashOperation(70, true, 1, 0, 0, 3), 1LL);
    QVERIFY(base.commit());
    QCOMPARE(movements(), QStringList("1|70.0|1|1|0|0|3|70.0"));
}

void TestSqliteWrkCash::paymentCash_data()
{
    // The amount is the payment's own. The transfer's amount is a service field and counts only
    // for a pay-out scheme, which is why most rows give the two different values.
    QTest::addColumn<QStringList>("schemes");
    QTest::addColumn<QList<FieldShortInfo>>("serviceFields");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("stored");
    // The movement after a box of 2000, empty when there is none.
    QTest::addColumn<QString>("movement");

    const QList<FieldShortInfo> none;
    // The second field is the one that counts, so it has to be found by name. Its three decimals
    // are rounded to cents: 1234.567 moves 1234.57, and 2000 - 1234.57 leaves 765.43.
    const QList<FieldShortInfo> transferAmount{serviceField("code", "77"), serviceField("amount", "1234.567")};

    // The amount field is present but must be ignored: 150.25 comes in, and 2000 + 150.25 =
    // 2150.25.
    QTest::newRow("payment takes cash in") << QStringList("default") << transferAmount << 150.25 << true
                                           << "2|150.25|1|5|0|0|3|2150.25";
    QTest::newRow("no scheme") << QStringList() << none << 10.0 << true << "2|10.0|1|5|0|0|3|2010.0";
    QTest::newRow("creating a transfer takes cash in")
        << QStringList{"default", "CreateMoneyTransfer"} << transferAmount << 300.0 << true
        << "2|300.0|1|5|0|0|3|2300.0";
    QTest::newRow("pay-out of the transfer's amount")
        << QStringList("GrantMoneyTransfer") << transferAmount << 999.0 << true << "2|1234.57|0|5|0|0|3|765.43";
    QTest::newRow("scheme letter case ignored")
        << QStringList("grantmoneytransfer") << transferAmount << 999.0 << true << "2|1234.57|0|5|0|0|3|765.43";
    // A pay-out hands out its transfer's amount or nothing.
    QTest::newRow("pay-out without an amount field") << QStringList("GrantMoneyTransfer") << none << 40.5 << false
                                                     << QString();
    QTest::newRow("field name is exact")
        << QStringList("GrantMoneyTransfer") << QList<FieldShortInfo>{serviceField("Amount", "1234.567")} << 40.5
        << false << QString();
    // One cent more than the box holds; the row after it takes exactly the 2000 and succeeds.
    QTest::newRow("pay-out beyond the box")
        << QStringList("GrantMoneyTransfer") << QList<FieldShortInfo>{serviceField("amount", "2000.01")} << 1.0
        << false << QString();
    QTest::newRow("whole box paid out")
        << QStringList("GrantMoneyTransfer") << QList<FieldShortInfo>{serviceField("amount", "2000")} << 1.0 << true
        << "2|2000.0|0|5|0|0|3|0.0";
    // A payment of 0 is accepted without a movement. A pay-out of 0, in the last row, is refused
    // instead, since handing out nothing cannot be a pay-out.
    QTest::newRow("nothing to move") << QStringList("default") << none << 0.0 << true << QString();
    QTest::newRow("transfer amount of nothing")
        << QStringList("GrantMoneyTransfer") << QList<FieldShortInfo>{serviceField("amount", "not a number")}
        << 50.0 << false << QString();
    QTest::newRow("transfer amount of 0")
        << QStringList("GrantMoneyTransfer") << QList<FieldShortInfo>{serviceField("amount", "0.00")} << 50.0
        << false << QString();
}

void TestSqliteWrkCash::paymentCash()
{
    QFETCH(QStringList, schemes);
    QFETCH(QList<FieldShortInfo>, serviceFields);
    QFETCH(double, amount);
    QFETCH(bool, stored);
    QFETCH(QString, movement);

    // The first movement fills the box with 2000, which the limits in the rows refer to.
    QVERIFY(m_wrk->registerCashOperation(2000, true, 0, 1, 0, 3) > 0);
    m_wrk->setSchemes("prv", schemes);
    // No payment 5 is stored here: the call works from its arguments and copies the number into
    // the movement.
    QCOMPARE(m_wrk->registerCashForPayment(5, amount, "prv", serviceFields, 3), stored);
    QStringList expected("1|2000.0|1|0|1|0|3|2000.0");
    if (!movement.isEmpty())
        expected.append(movement);
    QCOMPARE(movements(), expected);
}

void TestSqliteWrkCash::cashInStoresItsRowAndMovement()
{
    // Returns the cash-in's own number, which the movement carries as its operationId. Both rows
    // are written by the one call.
    QCOMPARE(m_wrk->registerCashIn(500, "Ivanov", 9001, 3), 1);
    QCOMPARE(m_db->value("base", "SELECT id, amount, userId, inspector, serverId FROM toBoxOperation"),
             QStringLiteral("1|500.0|3|Ivanov|9001"));
    QCOMPARE(movements(), QStringList("1|500.0|1|0|1|0|3|500.0"));
    // The cash-in and its movement must bear the same moment, or a report by date could show one
    // without the other.
    QCOMPARE(m_db->value("base", "SELECT c.postDate = t.postDate FROM cashbox c, toBoxOperation t"),
             QStringLiteral("1"));

    QVERIFY(m_wrk->setActiveUser(8));
    QCOMPARE(m_wrk->registerCashIn(20.5, "Petrov", 0, -1), 2);
    QCOMPARE(m_wrk->getMaxCashInId(), 2);
    QCOMPARE(m_db->value("base", "SELECT id, amount, userId, inspector, serverId FROM toBoxOperation WHERE id=2"),
             QStringLiteral("2|20.5|8|Petrov|0"));
    // Cash-in 2 continues the chain at 500 + 20.5 = 520.5, and the operator given as -1 is stored
    // as the active one, 8.
    QCOMPARE(movements().last(), QStringLiteral("2|20.5|1|0|2|0|8|520.5"));
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkCash::cashInOfNothing_data()
{
    QTest::addColumn<double>("amount");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -5.0;
}

void TestSqliteWrkCash::cashInOfNothing()
{
    QFETCH(double, amount);
    // The result is 0, not the -1 of a failure: nothing was asked for, so nothing is stored and
    // nothing logged.
    QCOMPARE(m_wrk->registerCashIn(amount, "Ivanov", 1, 3), 0);
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM toBoxOperation"), QStringLiteral("0"));
    QVERIFY(movements().isEmpty());
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkCash::cashInFailureLeavesNothing_data()
{
    // The message contains the text of the statement with its column list, so a change to the
    // columns of either table has to be made here too.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("cash-in row") << "toBoxOperation"
                                 << "Error insert record to toBoxOperation table: error in query 'INSERT INTO "
                                    "toBoxOperation (id, amount, userId, inspector, serverId, postDate) VALUES (?, ?, "
                                    "?, ?, ?, ?)': refused by the test Unable to fetch row";
    // The case that needs the rollback: the table refused is the movements' one, and the cash-in
    // row must not remain without its movement.
    QTest::newRow("movement") << "cashbox"
                              << "Error insert record to cashbox table: error in query 'INSERT INTO cashbox (id, "
                                 "amount, toBox, ptId, operationId, encId, userId, balance, postDate) VALUES (?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?)': refused by the test Unable to fetch row";
}

void TestSqliteWrkCash::cashInFailureLeavesNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    refuseInserts(table);
    // A failure gives -1, told apart from the 0 for an amount of nothing.
    QCOMPARE(m_wrk->registerCashIn(100, "Ivanov", 1, 3), -1);
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM toBoxOperation"), QStringLiteral("0"));
    QVERIFY(movements().isEmpty());
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    // Only the text after the header line is compared, and it must be the whole message.
    QVERIFY2(errors.first().endsWith("]\n" + message), qPrintable(errors.first()));
}

void TestSqliteWrkCash::encashmentTakesTheWholeBox()
{
    // Makes a box of 250 from a cash-in and a payment's movement, numbers 1 and 2; the encashment
    // then adds movement 3.
    QCOMPARE(m_wrk->registerCashIn(200, "Ivanov", 0, 3), 1);
    QVERIFY(m_wrk->registerCashOperation(50, true, 7, 0, 0, 3) > 0);
    QCOMPARE(m_wrk->registerEncashment("Sidorov", 31, 3), 1);
    // The period runs from startCBop to endCBop and includes the encashment's own movement, hence
    // 1 to 3.
    QCOMPARE(m_db->value("base", "SELECT ecId, amount, userId, inspector, startCBop, endCBop, serverEcId "
                                 "FROM encashment"),
             QStringLiteral("1|250.0|3|Sidorov|1|3|31"));
    QCOMPARE(movements().last(), QStringLiteral("3|250.0|0|0|0|1|3|0.0"));
    QCOMPARE(m_wrk->getAmountInCashBox(), 0.0);

    // An empty box is encashed too; the period follows the last one.
    QVERIFY(m_wrk->setActiveUser(4));
    // The second period begins right after movement 3. As nothing came in, it holds only its own
    // movement 4, which is both start and end.
    QCOMPARE(m_wrk->registerEncashment("Sidorov", 32, -1), 2);
    QCOMPARE(m_db->value("base", "SELECT ecId, amount, userId, startCBop, endCBop FROM encashment WHERE ecId=2"),
             QStringLiteral("2|0.0|4|4|4"));
    // A movement of 0 is written all the same, so that the encashment has a movement to end its
    // period.
    QCOMPARE(movements().last(), QStringLiteral("4|0.0|0|0|0|2|4|0.0"));
    QCOMPARE(m_wrk->getMaxEncashmentId(), 2);
    QVERIFY(m_db->lines().isEmpty());
    verifyChain();
}

void TestSqliteWrkCash::encashmentFailureLeavesNothing_data()
{
    QTest::addColumn<QString>("table");
    // The result tells the step that failed: -2 for the encashment's row, -1 for its movement.
    QTest::addColumn<int>("result");
    QTest::newRow("encashment row") << "encashment" << -2;
    QTest::newRow("movement") << "cashbox" << -1;
}

void TestSqliteWrkCash::encashmentFailureLeavesNothing()
{
    QFETCH(QString, table);
    QFETCH(int, result);
    // The cash-in has to come before the inserts are refused, as it writes a movement itself.
    QCOMPARE(m_wrk->registerCashIn(80, "Ivanov", 0, 3), 1);
    refuseInserts(table);
    QCOMPARE(m_wrk->registerEncashment("Sidorov", 1, 3), result);
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM encashment"), QStringLiteral("0"));
    // The cash-in's movement is the only one left and the 80 are still in the box: a failed
    // encashment must not empty it on paper.
    QCOMPARE(movements().size(), 1);
    QCOMPARE(m_wrk->getAmountInCashBox(), 80.0);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), 1);
}

void TestSqliteWrkCash::cashRefillInfo()
{
    QCOMPARE(m_wrk->registerCashIn(75.25, "Ivanov", 4242, 3), 1);
    // A time other than the one the clock was set to, so that the date read back must come from
    // the row.
    QVERIFY(m_db->exec("base", "UPDATE toBoxOperation SET postDate='2026-03-05 14:07:09'"));
    const CashRefillInfo info = m_wrk->getCashRefillInfo(1);
    QCOMPARE(info.id, 1);
    QCOMPARE(info.amount, 75.25);
    QCOMPARE(info.userId, 3);
    QCOMPARE(info.inspector, QStringLiteral("Ivanov"));
    QCOMPARE(info.serverId, 4242LL);
    QCOMPARE(info.postDate, QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));

    // An unknown number is no error: the result has id 0 and an invalid date, and the log stays
    // empty.
    const CashRefillInfo none = m_wrk->getCashRefillInfo(2);
    QCOMPARE(none.id, 0);
    QVERIFY(none.inspector.isEmpty());
    QVERIFY(!none.postDate.isValid());
    QVERIFY(m_db->lines().isEmpty());

    m_wrk->disconnectDB();
    // Without a connection the id is 0 as well, and only the log tells it from an unknown number.
    // The message names readCashRefillInfo(), through which this getter reads.
    QCOMPARE(m_wrk->getCashRefillInfo(1).id, 0);
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().startsWith(
        DbFixture::message("virtual bool SQLiteWrk::readCashRefillInfo(int, CashRefillInfo&)",
                           "Error find cash refill: error in query: ")));
}

void TestSqliteWrkCash::storedPaymentBringsItsCash()
{
    Rate rate;
    rate.dealerRate = 1.5;
    m_wrk->setRate("prv", rate);
    m_wrk->setSchemes("prv", {"default"});
    // 10.01 in the gateway currency is 15.02 in the dealer currency.
    const qlonglong ptId = m_wrk->pay("prv", 10.01, 3, 1);
    QCOMPARE(ptId, 1LL);
    QCOMPARE(movements(), QStringList("1|15.02|1|1|0|0|3|15.02"));
    // Neither a check-only payment nor a repeat brings cash.
    QCOMPARE(m_wrk->pay("prv", 5, 3, 0, {}, 0, 0, true), 2LL);
    // The numbers 2 and 3 show that both are stored; that the movements still count one shows that
    // neither brought cash.
    QCOMPARE(m_wrk->pay("prv", 10.01, 3, 1, {}, 1, 3), 3LL);
    QCOMPARE(movements().size(), 1);
}

void TestSqliteWrkCash::payOutTheBoxCannotCoverIsNotStored()
{
    m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});
    QCOMPARE(m_wrk->registerCashIn(100, "Ivanov", 0, 3), 1);
    // The amount is covered neither by the first cash-in of 100 nor by the payment's own amount of
    // 1; the second cash-in of 50 makes it exactly 150.
    const FieldShortInfoList fields{serviceField("amount", "150")};
    // The payment and its cash are stored together, so when the box cannot cover the 150 the
    // payment must go as well; otherwise a pay-out would be on record without its cash.
    QCOMPARE(m_wrk->pay("grant", 1, 3, 0, fields), -1LL);
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT)
                .contains(DbFixture::message(cashOperation, "not enough money for cash operation!")));
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM payTransaction"), QStringLiteral("0"));
    QCOMPARE(movements().size(), 1);

    QCOMPARE(m_wrk->registerCashIn(50, "Ivanov", 0, 3), 2);
    const qlonglong ptId = m_wrk->pay("grant", 1, 3, 0, fields);
    QVERIFY(ptId > 0);
    // The movement is number 3, after the two cash-ins, and the box ends at 0.
    QCOMPARE(movements().last(), QStringLiteral("3|150.0|0|%1|0|0|3|0.0").arg(ptId));
    verifyChain();
}

void TestSqliteWrkCash::checkedPayOutLeavesTheBoxOncePaid()
{
    m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});
    QCOMPARE(m_wrk->registerCashIn(100, "Ivanov", 0, 3), 1);
    // Stored although the box holds only 100 of the 120.5: a check moves no cash, so the box is
    // not asked.
    const qlonglong ptId = m_wrk->pay("grant", 1, 3, 0, {serviceField("amount", "120.5")}, 0, 0, true);
    QVERIFY(ptId > 0);

    // Sent to the gateway to be paid: the cash stays in the box meanwhile.
    QVERIFY(m_wrk->resetOnlyCheck(ptId, 3, false));
    QCOMPARE(m_db->value("base", "SELECT onlyCheck FROM payTransaction"), QStringLiteral("0"));
    QCOMPARE(movements().size(), 1);
    // Sent but not yet paid, the pay-out must not leave the box: if the gateway refused it
    // afterwards, the cash would already be gone.
    QVERIFY(!m_wrk->registerPayOutCash(ptId, 3));
    QCOMPARE(movements().size(), 1);

    // Paid by the gateway: out of the box, once, when the box covers it.
    QVERIFY(m_wrk->changePaymentState(ptId, PaymentStateCode::PsComplete, PaymentResultCode::Success, QString(), 3));
    // Paid now, but 100 does not cover 120.5. The refusal leaves the pay-out as it is, and the
    // same call succeeds once another 20.5 has come in.
    QVERIFY(!m_wrk->registerPayOutCash(ptId, 3));
    QCOMPARE(movements().size(), 1);
    QCOMPARE(m_wrk->registerCashIn(20.5, "Ivanov", 0, 3), 2);
    QVERIFY(m_wrk->registerPayOutCash(ptId, 3));
    // The repeated call reports success without a second movement, so a caller may try again
    // without handing out twice. The three movements are the two cash-ins and one pay-out.
    QVERIFY(m_wrk->registerPayOutCash(ptId, 3));
    QCOMPARE(movements().size(), 3);
    QCOMPARE(movements().last(), QStringLiteral("3|120.5|0|%1|0|0|3|0.0").arg(ptId));

    // Nothing but a paid pay-out leaves the box this way.
    QCOMPARE(m_wrk->registerCashIn(500, "Ivanov", 0, 3), 3);
    // A provider without the pay-out scheme: its payment is complete, as the method requires, but
    // is still refused since it brought cash in.
    const qlonglong payment = m_wrk->pay("prv", 10, 3);
    QVERIFY(m_wrk->changePaymentState(payment, PaymentStateCode::PsComplete, PaymentResultCode::Success, QString(), 3));
    const int before = movements().size();
    QVERIFY(!m_wrk->registerPayOutCash(payment, 3));
    // A number that no payment has; the refusal must not leave a movement behind.
    QVERIFY(!m_wrk->registerPayOutCash(ptId + 100, 3));
    QCOMPARE(movements().size(), before);
    verifyChain();
}

void TestSqliteWrkCash::payOutOrderIsDueWithTheCashOut()
{
    using Order = FindedPayment::CashOutOrder;
    // The 200 cover the pay-out of 120.50 and, further down, a direct one of 50: 200 - 120.5 + 10
    // - 50 leaves 39.5.
    QCOMPARE(m_wrk->registerCashIn(200, "Ivanov", 0, 3), 1);
    const qlonglong ptId = paidPayOut();
    QVERIFY(ptId > 0);

    // Paid by the gateway, the cash still in the box: no order is due yet.
    QCOMPARE(m_wrk->findPaymentById(ptId, 3).cashOutOrder, Order::NotRecorded);
    // An order cannot be marked as printed while the cash is in the box, and the attempt must not
    // create its record.
    QVERIFY(!m_wrk->setPayOutOrderPrinted(ptId, 3));
    QVERIFY(payOutOrders().isEmpty());

    // The cash-out makes it due, once, and not printed.
    QVERIFY(m_wrk->registerPayOutCash(ptId, 3));
    QVERIFY(m_wrk->registerPayOutCash(ptId, 3));
    QCOMPARE(payOutOrders(), QStringList(QStringLiteral("%1|3|0").arg(ptId)));

    // The program stops before the order is printed: started again, it
    // knows the order is missing.
    restart();
    FindedPayment handedOut = m_wrk->findPaymentById(ptId, 3);
    QVERIFY(handedOut.cashHandedOut);
    QCOMPARE(handedOut.cashOutOrder, Order::NotPrinted);
    QVERIFY(handedOut.cashOutOrderMissing());
    QList<PaymentStateCode::CodeId> complete{PaymentStateCode::PsComplete};
    // The list must give the same answer about the order as the look-up by number, as both are
    // used to find orders still to print.
    const FindedPaymentList listed =
        m_wrk->findPaymentsByStatusAndDate(complete, TestClock::now(), TestClock::now(),
                                           false, 3, 0);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().cashOutOrder, Order::NotPrinted);

    // Printed, and printed again.
    QVERIFY(m_wrk->setPayOutOrderPrinted(ptId, 3));
    // Marking it twice is allowed and leaves one record, so a reprint needs no special case.
    QVERIFY(m_wrk->setPayOutOrderPrinted(ptId, 3));
    QCOMPARE(payOutOrders(), QStringList(QStringLiteral("%1|3|1").arg(ptId)));
    handedOut = m_wrk->findPaymentById(ptId, 3);
    QCOMPARE(handedOut.cashOutOrder, Order::Printed);
    QVERIFY(!handedOut.cashOutOrderMissing());

    // No other payment has an order: another operator's number, a payment
    // taken, a pay-out stored directly with its cash has one of its own.
    QVERIFY(!m_wrk->setPayOutOrderPrinted(ptId, 4));
    const qlonglong taken = m_wrk->pay("prv", 10, 3);
    QVERIFY(!m_wrk->setPayOutOrderPrinted(taken, 3));
    // Stored as real at once, so its cash leaves the box within pay(), and its order becomes due
    // there too, not printed yet.
    const qlonglong direct = m_wrk->pay("grant", 1, 3, 0, {serviceField("amount", "50")});
    QVERIFY(direct > 0);
    QCOMPARE(payOutOrders(),
             (QStringList{QStringLiteral("%1|3|1").arg(ptId), QStringLiteral("%1|3|0").arg(direct)}));
    QCOMPARE(m_wrk->findPaymentById(taken, 3).cashOutOrder, Order::NotRecorded);
    verifyChain();
}

void TestSqliteWrkCash::payOutOrderOfAnEarlierVersion()
{
    using Order = FindedPayment::CashOutOrder;
    QCOMPARE(m_wrk->registerCashIn(200, "Ivanov", 0, 3), 1);
    const qlonglong ptId = paidPayOut();
    QVERIFY(m_wrk->registerPayOutCash(ptId, 3));
    // Handed out before orders were recorded: whether it was printed is not known.
    QVERIFY(m_db->exec("base", "DELETE FROM payOutOrder"));
    const FindedPayment handedOut = m_wrk->findPaymentById(ptId, 3);
    QVERIFY(handedOut.cashHandedOut);
    QCOMPARE(handedOut.cashOutOrder, Order::NotRecorded);
    // Not known is not the same as missing: reporting it as missing would call for orders that may
    // have been printed long ago.
    QVERIFY(!handedOut.cashOutOrderMissing());

    // Printed now, it is recorded from then on.
    QVERIFY(m_wrk->setPayOutOrderPrinted(ptId, 3));
    QCOMPARE(payOutOrders(), QStringList(QStringLiteral("%1|3|1").arg(ptId)));
    QCOMPARE(m_wrk->findPaymentById(ptId, 3).cashOutOrder, Order::Printed);
}

void TestSqliteWrkCash::openPayOutsEachInItsMoment()
{
    // The catalogue names the pay-out provider for the open ones' look-up.
    QVERIFY(m_db->exec("static", "INSERT INTO providerPaySchemas (providerId, paySchema, tabOrder) VALUES ('grant', "
                                 "'GrantMoneyTransfer', 0)"));
    m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});
    // Enough for the two pay-outs of 100 that are handed out below; the others never touch the
    // box.
    QCOMPARE(m_wrk->registerCashIn(1000, "Ivanov", 0, 3), 1);
    // A pay-out stored, made real (sent) unless it stays check-only, then in that state.
    const auto payOut = [this](PaymentStateCode::CodeId state, bool sent = true) {
        const qlonglong ptId = m_wrk->pay("grant", 0, 3, 0, {serviceField("amount", "100")}, 0, 0, true);
        return ptId > 0 && (!sent || m_wrk->resetOnlyCheck(ptId, 3, false))
                       && m_wrk->changePaymentState(ptId, state, PaymentResultCode::Success, QString(), 3)
                   ? ptId
                   : -1;
    };
    // The numbers are compared because the expected list names them. Number 1 was never sent and
    // must not appear, though its state is the same as that of number 2.
    QVERIFY(payOut(PaymentStateCode::PsChecked, false) == 1);
    QVERIFY(payOut(PaymentStateCode::PsChecked) == 2);
    QVERIFY(payOut(PaymentStateCode::PsPaying) == 3);
    QVERIFY(payOut(PaymentStateCode::PsStatus) == 4);
    QVERIFY(payOut(PaymentStateCode::PsComplete) == 5);
    // Refused by the gateway, so nothing is owed and it is left out of the list.
    QVERIFY(payOut(PaymentStateCode::PsPayError) == 6);
    QVERIFY(payOut(PaymentStateCode::PsComplete) == 7);
    // Its cash is out and its order is not printed, so only the order is open. Number 8 has both
    // behind it and is left out.
    QVERIFY(m_wrk->registerPayOutCash(7, 3));
    QVERIFY(payOut(PaymentStateCode::PsComplete) == 8);
    QVERIFY(m_wrk->registerPayOutCash(8, 3) && m_wrk->setPayOutOrderPrinted(8, 3));
    // An ordinary payment, there to show that the look-up returns pay-outs only.
    QVERIFY(m_wrk->pay("water", 100, 3) == 9);

    const QStringList expected{"2 may be owed", "3 may be owed", "4 may be owed", "5 owed", "7 order"};
    // The second pass asks a new worker on the same databases: the answer has to come from what is
    // stored, not from what the first worker remembers.
    for (const bool restarted : {false, true}) {
        if (restarted)
            restart();
        FindedPaymentList open;
        QVERIFY(m_wrk->openPayOuts(open));
        QStringList moments;
        for (const FindedPayment &payment : qAsConst(open)) {
            QVERIFY(payment.payOut);
            QCOMPARE(payment.payOutAmount, 100.0);
            // The first condition that holds names the moment. The last text is in no expected
            // entry, so a finished pay-out in the list would make the comparison fail.
            moments << QString::number(payment.ptId)
                           + (payment.awaitsCashHandOut()     ? QStringLiteral(" owed")
                              : payment.cashMayBeOwed()       ? QStringLiteral(" may be owed")
                              : payment.cashOutOrderMissing() ? QStringLiteral(" order")
                                                              : QStringLiteral(" done"));
        }
        QCOMPARE(moments, expected);
    }
}

void TestSqliteWrkCash::payOutOrderNotRecordedKeepsTheCash_data()
{
    // The two ways cash leaves for a pay-out: through registerPayOutCash() after a check, or
    // within pay() when it is stored as real.
    QTest::addColumn<bool>("checked");
    QTest::newRow("paid after its check") << true;
    QTest::newRow("stored with its cash") << false;
}

void TestSqliteWrkCash::payOutOrderNotRecordedKeepsTheCash()
{
    QFETCH(bool, checked);
    QCOMPARE(m_wrk->registerCashIn(200, "Ivanov", 0, 3), 1);
    m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});
    const qlonglong ptId = checked ? paidPayOut() : 0;
    // Set after the pay-out has been prepared, so that only the step under test meets the refusal.
    refuseInserts(QStringLiteral("payOutOrder"));

    // Cash out of the box without its order due would hide the missing order.
    if (checked)
        QVERIFY(!m_wrk->registerPayOutCash(ptId, 3));
    else
        QCOMPARE(m_wrk->pay("grant", 1, 3, 0, {serviceField("amount", "50")}), -1LL);
    // The one movement is the cash-in: the one for the pay-out was undone together with the order
    // that could not be recorded.
    QCOMPARE(movements().size(), 1);
    QCOMPARE(m_wrk->getAmountInCashBox(), 200.0);
    // The pay-out is still owed, so the hand-out can be tried again later.
    if (checked)
        QVERIFY(m_wrk->findPaymentById(ptId, 3).awaitsCashHandOut());
    verifyChain();
}

void TestSqliteWrkCash::refundTakesThePaymentsCash()
{
    Rate rate;
    rate.dealerRate = 1.5;
    m_wrk->setRate("prv", rate);
    // With 5 in the box first, the payment brings it to 5 + 15.02 = 20.02, and the refund must
    // return it to 5.
    QCOMPARE(m_wrk->registerCashIn(5, "Ivanov", 0, 3), 1);
    const qlonglong ptId = m_wrk->pay("prv", 10.01, 3, 1);
    QVERIFY(m_wrk->changePaymentState(ptId, PaymentStateCode::PsPayError, PaymentResultCode::WrongAccount,
                                      "Wrong account", 3));

    // The request carries the amount in the gateway currency and the rate; the cash that leaves is
    // in the dealer currency, 10.01 * 1.5 rounded to 15.02.
    Payment payment;
    payment.ptId = ptId;
    payment.userId = 3;
    payment.amount = 10.01;
    payment.provider.providerId = "prv";
    payment.provider.rate = rate;
    payment.comment = "Refund time 05.03.2026 14:07";
    m_db->clearLog();
    QVERIFY(m_wrk->registerPaymentCash(payment));
    // What came in goes out, to the cent.
    QCOMPARE(movements().last(), QStringLiteral("3|15.02|0|%1|0|0|3|5.0").arg(ptId));
    // State and comment change, while the result code and the error message stay as the record of
    // why the payment failed.
    QCOMPARE(state(ptId, 3), QStringLiteral("PsReturned|WrongAccount|Wrong account|Refund time 05.03.2026 14:07"));
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
    verifyChain();

    // The same payment is never refunded twice.
    QVERIFY(!m_wrk->registerPaymentCash(payment));
    QCOMPARE(movements().size(), 3);
}

void TestSqliteWrkCash::refundIsRefused_data()
{
    QTest::addColumn<double>("taken");
    QTest::addColumn<qlonglong>("ptId");
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("message");

    // The payment brought 40 and 30 are taken out before the refund, so the box holds 10 and
    // cannot give back 40.
    QTest::newRow("box cannot cover it") << 30.0 << 1LL << 3 << "not enough money for cash operation!";
    QTest::newRow("unknown payment") << 0.0 << 2LL << 3 << "Payment 2 of user 3 not found for refund";
    // Payment 1 exists, but for operator 3; numbers are counted per operator, so it must not be
    // found for another.
    QTest::newRow("another operator's number") << 0.0 << 1LL << 4 << "Payment 1 of user 4 not found for refund";
}

void TestSqliteWrkCash::refundIsRefused()
{
    QFETCH(double, taken);
    QFETCH(qlonglong, ptId);
    QFETCH(int, userId);
    QFETCH(QString, message);

    QCOMPARE(m_wrk->pay("prv", 40, 3), 1LL);
    QVERIFY(m_wrk->changePaymentState(1, PaymentStateCode::PsPayError, PaymentResultCode::WrongAccount, "Wrong", 3));
    // A movement that names no payment, cash-in or encashment, used only to lower the balance.
    if (taken > 0)
        QVERIFY(m_wrk->registerCashOperation(taken, false, 0, 0, 0, 3) > 0);
    const QString before = state(1, 3);
    const int movementsBefore = movements().size();

    Payment payment;
    payment.ptId = ptId;
    payment.userId = userId;
    payment.amount = 40;
    payment.comment = "Refund time";
    m_db->clearLog();
    QVERIFY(!m_wrk->registerPaymentCash(payment));
    QCOMPARE(movements().size(), movementsBefore);
    // The payment must keep its failed state. If it were marked as returned without the cash
    // leaving, the customer could no longer be refunded.
    QCOMPARE(state(1, 3), before);
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    // Other errors may come first; the reason for the refusal has to be the last one.
    QVERIFY2(!errors.isEmpty() && errors.last().endsWith("]\n" + message), qPrintable(errors.join("\n---\n")));
}

void TestSqliteWrkCash::refundOnlyOfAFailedPayment_data()
{
    QTest::addColumn<PaymentStateCode::CodeId>("stateId");
    QTest::addColumn<bool>("onlyCheck");
    QTest::addColumn<bool>("refunded");

    QTest::newRow("payment refused") << PaymentStateCode::PsPayError << false << true;
    // The payment was real, so its cash is in the box and can go back. The next row has the same
    // state but was check-only: it brought no cash, and a refund would pay out money never taken.
    QTest::newRow("payment failed its check") << PaymentStateCode::PsCheckError << false << true;
    QTest::newRow("check failed") << PaymentStateCode::PsCheckError << true << false;
    QTest::newRow("paid") << PaymentStateCode::PsComplete << false << false;
    QTest::newRow("waiting") << PaymentStateCode::PsPrepared << false << false;
    // Only PsPayError and PsCheckError allow a refund here; this general failure does not.
    QTest::newRow("other failure") << PaymentStateCode::PsError << false << false;
    QTest::newRow("refunded") << PaymentStateCode::PsReturned << false << false;
}

void TestSqliteWrkCash::refundOnlyOfAFailedPayment()
{
    QFETCH(PaymentStateCode::CodeId, stateId);
    QFETCH(bool, onlyCheck);
    QFETCH(bool, refunded);

    QCOMPARE(m_wrk->registerCashIn(100, "Ivanov", 0, 3), 1);
    const qlonglong ptId = m_wrk->pay("prv", 40, 3, 0, {}, 0, 0, onlyCheck);
    QVERIFY(ptId > 0);
    QVERIFY(m_wrk->changePaymentState(ptId, stateId, PaymentResultCode::WrongAccount, "Wrong", 3));
    const QString before = state(ptId, 3);
    // Counted at this point because it differs by row: a check-only payment has added no movement,
    // a real one has.
    const int movementsBefore = movements().size();

    Payment payment;
    payment.ptId = ptId;
    payment.userId = 3;
    payment.amount = 40;
    payment.comment = "Refund time";
    m_db->clearLog();
    QCOMPARE(m_wrk->registerPaymentCash(payment), refunded);
    if (refunded) {
        QCOMPARE(movements().size(), movementsBefore + 1);
        QCOMPARE(state(ptId, 3), QStringLiteral("PsReturned|WrongAccount|Wrong|Refund time"));
        return;
    }
    QCOMPARE(movements().size(), movementsBefore);
    QCOMPARE(state(ptId, 3), before);
    // The message names the state by its key, and for a check-only payment it is the same text as
    // for a wrong state.
    const QString message = QStringLiteral("Payment %1 of user 3 is not refundable in state %2")
                                .arg(ptId)
                                .arg(PaymentStateCode::toKey(stateId));
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QVERIFY2(!errors.isEmpty() && errors.last().endsWith("]\n" + message), qPrintable(errors.join("\n---\n")));
}

void TestSqliteWrkCash::cashInSyncRecord()
{
    QCOMPARE(m_wrk->registerCashIn(10, "Ivanov", 0, 3), 1);
    // Number 1 is already there, so no record is added and the highest number stays 1.
    m_wrk->updateLastSyncedCashIn(1, 500);
    QCOMPARE(m_wrk->getMaxCashInId(), 1);

    // Number 5 is above the local ones: a record without amount or operator takes that number and
    // holds the server's id 777, so the next cash-in becomes 6 and does not use a number the
    // server already knows.
    m_wrk->updateLastSyncedCashIn(5, 777);
    QCOMPARE(m_db->value("base", "SELECT id, amount, userId, inspector, serverId FROM toBoxOperation WHERE id=5"),
             QStringLiteral("5|0.0|0|sync record|777"));
    QCOMPARE(m_wrk->registerCashIn(10, "Ivanov", 0, 3), 6);
    // A synchronisation record moves no cash.
    QCOMPARE(movements().size(), 2);
    QCOMPARE(m_wrk->getAmountInCashBox(), 20.0);
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkCash::encashmentSyncRecord()
{
    QVERIFY(m_wrk->setActiveUser(3));
    // Without an encashment before, a sync record without payments names no
    // movement.
    m_wrk->updateLastSyncedEncashment(2, 900, 0, 0);
    QCOMPARE(m_db->value("base", "SELECT ecId, amount, userId, inspector, startCBop, endCBop, serverEcId "
                                 "FROM encashment"),
             QStringLiteral("2|0.0|0|sync record|0|0|900"));

    QCOMPARE(m_wrk->registerCashIn(100, "Ivanov", 0, 3), 1);
    QCOMPARE(m_wrk->registerEncashment("Sidorov", 901, 3), 3);
    // The record before it ended at 0, so this period starts at movement 1. The cash-in is 1 and
    // the encashment's own movement 2, which shows that the synchronisation wrote none.
    QCOMPARE(m_db->value("base", "SELECT startCBop, endCBop FROM encashment WHERE ecId=3"), QStringLiteral("1|2"));
    // Not above the local number: nothing.
    m_wrk->updateLastSyncedEncashment(3, 902, 0, 0);
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM encashment"), QStringLiteral("2"));
    // Without gateway payment ids the period of the last encashment repeats.
    m_wrk->updateLastSyncedEncashment(4, 903, 0, 0);
    QCOMPARE(m_db->value("base", "SELECT startCBop, endCBop, serverEcId FROM encashment WHERE ecId=4"),
             QStringLiteral("1|2|903"));

    // With them, the period runs from the movement of the first gateway
    // payment to that of the last one, the active operator's only.
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_wrk->pay("prv", 10 + i, 3) > 0);
    // Another operator's payment gets the same gateway id, 7003, in the next step. If the operator
    // were ignored, the period could end at this movement instead.
    QVERIFY(m_wrk->pay("prv", 99, 4) > 0);
    QVERIFY(m_db->exec("base", "UPDATE payTransaction SET serverPtId = 7000 + ptId WHERE userId=3;"
                               "UPDATE payTransaction SET serverPtId = 7003 WHERE userId=4"));
    m_wrk->updateLastSyncedEncashment(6, 904, 7001, 7003);
    // The expected ends are looked up by payment number and operator, so the test does not rest on
    // the movements' own numbers.
    QCOMPARE(m_db->value("base", "SELECT startCBop, endCBop FROM encashment WHERE ecId=6"),
             m_db->value("base", "SELECT (SELECT id FROM cashbox WHERE ptId=1 AND userId=3) || '|' || "
                                 "(SELECT id FROM cashbox WHERE ptId=3 AND userId=3)"));
    QCOMPARE(m_wrk->getMaxEncashmentId(), 6);
    // The next local encashment follows the synchronised number.
    QCOMPARE(m_wrk->registerEncashment("Sidorov", 905, 3), 7);
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
}

void TestSqliteWrkCash::movementListByDay()
{
    // The times lie on both sides of the day's limits: the last second before it, its first and
    // last second, and the first second after it.
    const QStringList times{"2026-03-04 23:59:59", "2026-03-05 00:00:00", "2026-03-05 12:30:00",
                            "2026-03-05 23:59:59", "2026-03-06 00:00:00"};
    for (int i = 0; i < times.size(); ++i) {
        // Stored with the clock's date first, then dated by hand; the amounts 10 to 50 make each
        // movement recognisable.
        QVERIFY(m_wrk->registerCashOperation(10 * (i + 1), true, 0, i + 1, 0, 3) > 0);
        QVERIFY(m_db->exec("base", QStringLiteral("UPDATE cashbox SET postDate='%1' WHERE id=%2")
                                       .arg(times.at(i))
                                       .arg(i + 1)));
    }
    // The time of day must not matter: with 15:00 as both ends, the movements at 00:00:00,
    // 12:30:00 and 23:59:59 are all found.
    const QDateTime day(QDate(2026, 3, 5), QTime(15, 0));
    QList<CashOperation> list = m_wrk->getCashOperations(day, day);
    QCOMPARE(list.size(), 3);
    // Newest first, so the list begins with movement 4, whose balance is 10 + 20 + 30 + 40 = 100.
    QCOMPARE(list.at(0).id, 4LL);
    QCOMPARE(list.at(1).id, 3LL);
    QCOMPARE(list.at(2).id, 2LL);
    QCOMPARE(list.at(0).postDate, QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59)));
    QCOMPARE(list.at(0).amount, 40.0);
    QCOMPARE(list.at(0).balance, 100.0);
    QCOMPARE(list.at(0).operationId, 4LL);
    QCOMPARE(list.at(0).userId, 3);
    QVERIFY(list.at(0).toBox);

    // One day earlier adds movement 1. Movement 5, at midnight of the 6th, is still outside.
    list = m_wrk->getCashOperations(QDateTime(QDate(2026, 3, 4), QTime(0, 0)), day);
    QCOMPARE(list.size(), 4);
    // Days without movements give an empty list and, as the next line checks, no error.
    QVERIFY(m_wrk->getCashOperations(QDateTime(QDate(2026, 3, 7), QTime(0, 0)), QDateTime(QDate(2026, 3, 9), QTime(0, 0))).isEmpty());
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkCash::movementKinds()
{
    // The scheme is written in small letters on purpose: its case must not matter for the kind
    // either.
    m_wrk->setSchemes("create", {"default", "createmoneytransfer"});
    m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});
    m_wrk->setSchemes("prv", {"default"});
    QVERIFY(m_wrk->setActiveUser(3));

    QCOMPARE(m_wrk->registerCashIn(1000, "Ivanov", 0, 3), 1);      // 1: cash-in
    QCOMPARE(m_wrk->pay("create", 100, 3), 1LL);                    // 2: creating a transfer
    // Both operators have a payment 1. The kind has to be looked up by number and operator, or
    // this payment would be shown as the transfer of operator 3.
    QCOMPARE(m_wrk->pay("prv", 50, 4), 1LL);                        // 3: the same number, another operator
    QCOMPARE(m_wrk->pay("grant", 1, 3, 0, {serviceField("amount", "70")}), 2LL);   // 4: pay-out
    QVERIFY(m_wrk->registerCashOperation(20, false, 1, 0, 0, 4) > 0);              // 5: refund
    QVERIFY(m_wrk->registerCashOperation(5, true, 0, 0, 0, 3) > 0);                // 6: none of them
    QVERIFY(m_wrk->registerEncashment("Sidorov", 0, 3) > 0);                       // 7: encashment

    m_db->clearLog();
    const QDateTime today = TestClock::now();
    const QList<CashOperation> list = m_wrk->getCashOperations(today, today);
    QList<int> kinds;
    // The list comes newest first; prepending turns it round, so that the kinds stand in the order
    // of the steps above.
    for (const CashOperation &operation : list)
        kinds.prepend(operation.operationType);
    // Each kind moves cash one way: the pay-out is a transfer paid out, the
    // refund a refund.
    QCOMPARE(kinds, QList<int>({4, 2, 0, 3, 1, 0, 5}));
    QCOMPARE(list.first().encId, 1LL);
    // The encashment takes the whole box: 1000 + 100 + 50 - 70 - 20 + 5 = 1065.
    QCOMPARE(list.first().amount, 1065.0);
    QVERIFY(!list.first().toBox);
    QVERIFY(m_db->lines().isEmpty());
    verifyChain();
}

QTEST_GUILESS_MAIN(TestSqliteWrkCash)
#include "tst_sqlitewrkcash.moc"
