#include "cashworker.h"
#include "dbfixture.h"

#include <common/utillity.h>

#include <QtTest>

namespace {

const char *cashOperation =
    "qlonglong SQLiteWrk::registerCashOperation(double, bool, qlonglong, int, int, qint32)";

FieldShortInfo serviceField(const QString &name, const QString &value)
{
    FieldShortInfo field;
    field.name = name;
    field.value = value;
    field.type = QStringLiteral("text");
    return field;
}

} // namespace

class TestSqliteWrkCash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyBoxReadsZero();
    void movementsKeepTheBalanceChain();
    void payOutBeyondTheBoxIsRefused();
    void balanceIsComparedInCents();
    void negativeAmountIsRefused();
    void activeOperatorStandsForMinusOne();
    void movementJoinsTheCallersTransaction();
    void paymentCash_data();
    void paymentCash();

private:
    // Movements as "id|amount|toBox|ptId|operationId|encId|userId|balance".
    QStringList movements() const
    {
        return m_db->rows("base", "SELECT id, amount, toBox, ptId, operationId, encId, userId, balance "
                                  "FROM cashbox ORDER BY id");
    }

    QScopedPointer<DbFixture> m_db;
    QScopedPointer<CashWorker> m_wrk;
};

void TestSqliteWrkCash::init()
{
    m_db.reset(new DbFixture);
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_wrk.reset(new CashWorker);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    m_db->clearLog();
}

void TestSqliteWrkCash::cleanup()
{
    m_wrk->disconnectDB();
    m_wrk.reset();
    m_db.reset();
}

void TestSqliteWrkCash::emptyBoxReadsZero()
{
    QCOMPARE(m_wrk->getAmountInCashBox(), 0.0);
    QVERIFY(m_db->lines().isEmpty());

    m_wrk->disconnectDB();
    QCOMPARE(m_wrk->getAmountInCashBox(), 0.0);
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(DbFixture::message("virtual double SQLiteWrk::getAmountInCashBox()",
                                                           "Error find getAmountInCashBox: error in query: ")),
             qPrintable(errors.first()));
}

void TestSqliteWrkCash::movementsKeepTheBalanceChain()
{
    QCOMPARE(m_wrk->registerCashOperation(500, true, 0, 1, 0, 3), 1LL);
    QCOMPARE(m_wrk->registerCashOperation(120.5, true, 7, 0, 0, 3), 2LL);
    QCOMPARE(m_wrk->registerCashOperation(20.25, false, 8, 0, 0, 4), 3LL);
    QCOMPARE(m_wrk->getAmountInCashBox(), 600.25);
    QCOMPARE(movements(), QStringList({"1|500.0|1|0|1|0|3|500.0", "2|120.5|1|7|0|0|3|620.5",
                                       "3|20.25|0|8|0|0|4|600.25"}));
    const QString posted = m_db->value("base", "SELECT postDate FROM cashbox WHERE id=3");
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(posted).hasMatch(),
             qPrintable(posted));
    QCOMPARE(m_db->value("base", "SELECT abs(strftime('%s', postDate) - strftime('%s', 'now', 'localtime')) < 600 "
                                 "FROM cashbox WHERE id=3"),
             QStringLiteral("1"));
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkCash::payOutBeyondTheBoxIsRefused()
{
    QCOMPARE(m_wrk->registerCashOperation(100, true, 0, 1, 0, 3), 1LL);
    QCOMPARE(m_wrk->registerCashOperation(150, false, 9, 0, 0, 3), -1LL);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT),
             QStringList(DbFixture::message(cashOperation, "not enough money for cash operation!")));
    QCOMPARE(movements().size(), 1);

    // The whole box may go.
    QCOMPARE(m_wrk->registerCashOperation(100, false, 9, 0, 0, 3), 2LL);
    QCOMPARE(m_wrk->getAmountInCashBox(), 0.0);
    QCOMPARE(m_wrk->registerCashOperation(0.01, false, 10, 0, 0, 3), -1LL);
    QCOMPARE(movements(), QStringList({"1|100.0|1|0|1|0|3|100.0", "2|100.0|0|9|0|0|3|0.0"}));
}

void TestSqliteWrkCash::balanceIsComparedInCents()
{
    QVERIFY(m_wrk->registerCashOperation(0.1, true, 1, 0, 0, 3) > 0);
    QVERIFY(m_wrk->registerCashOperation(0.2, true, 2, 0, 0, 3) > 0);
    // 0.1 + 0.2 is a little above 0.3 in binary, 0.7 + 0.1 a little below 0.8.
    QVERIFY(m_wrk->registerCashOperation(0.3, false, 3, 0, 0, 3) > 0);
    QVERIFY(m_wrk->registerCashOperation(0.7, true, 4, 0, 0, 3) > 0);
    QVERIFY(m_wrk->registerCashOperation(0.1, true, 5, 0, 0, 3) > 0);
    QVERIFY(m_wrk->registerCashOperation(0.8, false, 6, 0, 0, 3) > 0);
    QCOMPARE(Utillity::toCents(m_wrk->getAmountInCashBox()), 0LL);
    QVERIFY(m_wrk->registerCashOperation(0.01, false, 7, 0, 0, 3) < 0);
}

void TestSqliteWrkCash::negativeAmountIsRefused()
{
    QVERIFY(m_wrk->registerCashOperation(50, true, 0, 1, 0, 3) > 0);
    // Out of the box by a negative amount would put cash in.
    QCOMPARE(m_wrk->registerCashOperation(-10, false, 4, 0, 0, 3), -1LL);
    QCOMPARE(m_wrk->registerCashOperation(-10, true, 4, 0, 0, 3), -1LL);
    QCOMPARE(m_wrk->registerCashOperation(qQNaN(), true, 4, 0, 0, 3), -1LL);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), 3);
    QCOMPARE(movements().size(), 1);
    // A movement of nothing is allowed: an empty box is encashed that way.
    QCOMPARE(m_wrk->registerCashOperation(0, false, 0, 0, 1, 3), 2LL);
}

void TestSqliteWrkCash::activeOperatorStandsForMinusOne()
{
    QVERIFY(m_wrk->setActiveUser(42));
    QVERIFY(m_wrk->registerCashOperation(10, true, 0, 1, 0, -1) > 0);
    QCOMPARE(m_db->value("base", "SELECT userId FROM cashbox"), QStringLiteral("42"));
}

void TestSqliteWrkCash::movementJoinsTheCallersTransaction()
{
    QSqlDatabase base = m_wrk->base();
    QVERIFY(base.transaction());
    QVERIFY(m_wrk->registerCashOperation(70, true, 1, 0, 0, 3) > 0);
    // The second movement sees the first one's balance before the commit.
    QCOMPARE(m_wrk->registerCashOperation(30, true, 2, 0, 0, 3), 2LL);
    QCOMPARE(m_wrk->getAmountInCashBox(), 100.0);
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
    QTest::addColumn<QStringList>("schemes");
    QTest::addColumn<QList<FieldShortInfo>>("serviceFields");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("stored");
    // The movement after a box of 2000, empty when there is none.
    QTest::addColumn<QString>("movement");

    const QList<FieldShortInfo> none;
    const QList<FieldShortInfo> transferAmount{serviceField("code", "77"), serviceField("amount", "1234.567")};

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
    QTest::newRow("pay-out without an amount field")
        << QStringList("GrantMoneyTransfer") << none << 40.5 << true << "2|40.5|0|5|0|0|3|1959.5";
    QTest::newRow("field name is exact")
        << QStringList("GrantMoneyTransfer") << QList<FieldShortInfo>{serviceField("Amount", "1234.567")} << 40.5
        << true << "2|40.5|0|5|0|0|3|1959.5";
    QTest::newRow("pay-out beyond the box")
        << QStringList("GrantMoneyTransfer") << QList<FieldShortInfo>{serviceField("amount", "2000.01")} << 1.0
        << false << QString();
    QTest::newRow("whole box paid out")
        << QStringList("GrantMoneyTransfer") << QList<FieldShortInfo>{serviceField("amount", "2000")} << 1.0 << true
        << "2|2000.0|0|5|0|0|3|0.0";
    QTest::newRow("nothing to move") << QStringList("default") << none << 0.0 << true << QString();
    QTest::newRow("transfer amount of nothing")
        << QStringList("GrantMoneyTransfer") << QList<FieldShortInfo>{serviceField("amount", "not a number")}
        << 50.0 << true << QString();
}

void TestSqliteWrkCash::paymentCash()
{
    QFETCH(QStringList, schemes);
    QFETCH(QList<FieldShortInfo>, serviceFields);
    QFETCH(double, amount);
    QFETCH(bool, stored);
    QFETCH(QString, movement);

    QVERIFY(m_wrk->registerCashOperation(2000, true, 0, 1, 0, 3) > 0);
    m_wrk->setSchemes("prv", schemes);
    QCOMPARE(m_wrk->registerCashForPayment(5, amount, "prv", serviceFields, 3), stored);
    QStringList expected("1|2000.0|1|0|1|0|3|2000.0");
    if (!movement.isEmpty())
        expected.append(movement);
    QCOMPARE(movements(), expected);
}

QTEST_GUILESS_MAIN(TestSqliteWrkCash)
#include "tst_sqlitewrkcash.moc"
