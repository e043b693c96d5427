/*
 * Checks how an amount is cut into payments within a provider's limits, and whether the commission
 * added to a sum due is just enough once the payments are split. Both tests are driven by tables:
 * QtTest calls the _data slot first, then the slot of the same name once per row. The second test
 * takes each sum to an amount and back, in whole cents, so that a difference of one cent shows.
 */
#include <itour/itoursplit.h>
#include <itour/splitcommissioncalculator.h>

#include <common/utillity.h>

#include <QtTest>

// Amounts above the provider's maximum are paid in pieces, none below its
// minimum; limits that would never end the split give no pieces. The amount
// offered for a sum due is the least whose pieces pay it.
class TestItourSplit : public QObject
{
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
    void leastAmountPaysTheSumDue_data();
    void leastAmountPaysTheSumDue();
};

void TestItourSplit::pieces_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QList<double>>("expected");

    // Values go to the columns by position and must have the column's type, so an amount is
    // written 900.0: an int does not fit a double column.
    QTest::newRow("three pieces") << 900.0 << 10.0 << 400.0 << QList<double>{400, 400, 100};
    // A first piece of 400 would leave 5, less than the minimum of 10; the missing 5 comes off the
    // piece before, which gives 395 and 10.
    QTest::newRow("last piece raised to the minimum") << 405.0 << 10.0 << 400.0 << QList<double>{395, 10};
    QTest::newRow("exactly the maximum") << 400.0 << 10.0 << 400.0 << QList<double>{400};
    QTest::newRow("below the maximum") << 57.3 << 10.0 << 400.0 << QList<double>{57.3};
    QTest::newRow("in cents") << 400.05 << 10.0 << 400.0 << QList<double>{390.05, 10};
    QTest::newRow("rest equal to the minimum") << 410.0 << 10.0 << 400.0 << QList<double>{400, 10};
    QTest::newRow("no minimum") << 801.0 << 0.0 << 400.0 << QList<double>{400, 400, 1};
    QTest::newRow("minimum equal to the maximum") << 15.0 << 10.0 << 10.0 << QList<double>{5, 10};
    QTest::newRow("nothing to pay") << 0.0 << 10.0 << 400.0 << QList<double>{};
    QTest::newRow("maximum 0") << 900.0 << 10.0 << 0.0 << QList<double>{};
    QTest::newRow("maximum below the minimum") << 900.0 << 10.0 << 5.0 << QList<double>{};
    QTest::newRow("maximum below a cent") << 900.0 << 0.0 << 0.004 << QList<double>{};
}

void TestItourSplit::pieces()
{
    QFETCH(double, total);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QList<double>, expected);

    QCOMPARE(ItourSplit::pieces(total, minimum, maximum), expected);
    // The limits alone decide this: a total of 0 gives no pieces either, yet limits of 10 and 400
    // allow a split. A maximum of 0.004 does not, being under a cent.
    QCOMPARE(ItourSplit::limitsAllowSplit(minimum, maximum), maximum >= 0.01 && maximum >= minimum);
}

void TestItourSplit::leastAmountPaysTheSumDue_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("fixed");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("firstDue");

    // Every sum due of a hundred cents from the first one.
    QTest::newRow("percent, pieces of 15000") << 1.5 << 0.0 << 0.0 << 100.0 << 15000.0 << 32450.0;
    QTest::newRow("percent, pieces of 400") << 2.5 << 0.0 << 0.0 << 10.0 << 400.0 << 1000.0;
    // 2 percent of a full piece of 400 is 8, above the least of 5, but a piece below 250 comes to
    // less than 5, so one split can meet both cases.
    QTest::newRow("percent with a least commission") << 2.0 << 5.0 << 0.0 << 10.0 << 400.0 << 1000.0;
    QTest::newRow("percent and a fixed part") << 1.0 << 0.0 << 3.0 << 10.0 << 1000.0 << 2999.5;
    QTest::newRow("one piece") << 1.5 << 0.0 << 0.0 << 100.0 << 300000.0 << 32450.0;
}

void TestItourSplit::leastAmountPaysTheSumDue()
{
    QFETCH(double, percent);
    QFETCH(double, least);
    QFETCH(double, fixed);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, firstDue);
    SplitCommissionCalculator calculator;
    calculator.setCommission(percent, least, fixed);
    calculator.setLimits(minimum, maximum);

    for (qint64 due = Utillity::toCents(firstDue); due < Utillity::toCents(firstDue) + 100; ++due) {
        const qint64 amount = due + Utillity::toCents(calculator.commissionFor(Utillity::fromCents(due)));
        const qint64 paid = Utillity::toCents(calculator.toPayFor(Utillity::fromCents(amount)));
        // One cent less has to fall short of the sum due. Together with the check that the amount
        // itself is enough, this holds the commission to the exact cent.
        const qint64 paidByLess = Utillity::toCents(calculator.toPayFor(Utillity::fromCents(amount - 1)));
        const QByteArray where = QByteArray::number(due) + " cents due, amount " + QByteArray::number(amount)
                                 + " pays " + QByteArray::number(paid);
        QVERIFY2(paid >= due, where.constData());
        QVERIFY2(paidByLess < due, where.constData());
    }
}

QTEST_APPLESS_MAIN(TestItourSplit)

#include "tst_itoursplit.moc"
