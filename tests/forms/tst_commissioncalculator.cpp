/*
 * Checks two calculators that work out one commission from opposite ends: the upper one adds it on
 * top of the amount to pay, the lower one finds the amount to pay inside a total that already
 * holds it. The expected commission is the larger of the percent part and the minimum, plus the
 * fixed part, rounded to cents. Where both take part, they get the same settings, and the amount
 * plus its commission goes into the lower one, which must give the first amount back. Each test
 * sets the commission before it asks for a result.
 */
#include <forms/lowercommissioncalculator.h>
#include <forms/uppercommissioncalculator.h>

#include <QTest>

class TestCommissionCalculator : public QObject
{
    Q_OBJECT

private slots:
    void argumentOrderIsPercentMinimumFixed_data();
    void argumentOrderIsPercentMinimumFixed();
    void lowerUndoesUpper_data();
    void lowerUndoesUpper();
    void amountBelowCommissionLeavesNothing();
    void lowerCommissionIsWhatTheAmountHolds();
    void upperToPayIsTheValueItself();
};

void TestCommissionCalculator::argumentOrderIsPercentMinimumFixed_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("fixed");
    QTest::addColumn<double>("toPay");
    QTest::addColumn<double>("commission");

    // A minimum different from the percent: swapping them changes every row.
    QTest::newRow("percent above minimum") << 1.0 << 5.0 << 0.5 << 1000.0 << 10.5;
    // 1% of 100 is 1, below the minimum, so the minimum of 5 is taken and the fixed 0.5 goes on
    // top: 5.5.
    QTest::newRow("minimum above percent") << 1.0 << 5.0 << 0.5 << 100.0 << 5.5;
    // 1% of 500 is exactly the minimum of 5, the point where the larger part changes from one to
    // the other.
    QTest::newRow("at the turn") << 1.0 << 5.0 << 0.0 << 500.0 << 5.0;
    QTest::newRow("percent only") << 2.5 << 0.0 << 0.0 << 200.0 << 5.0;
    QTest::newRow("fixed only") << 0.0 << 0.0 << 30.0 << 1500.0 << 30.0;
    QTest::newRow("no commission") << 0.0 << 0.0 << 0.0 << 60.0 << 0.0;
    QTest::newRow("rounded to cents") << 1.5 << 0.0 << 0.0 << 10.01 << 0.15;
    // 1.5% of 19 is 0.285 and has to become 0.29, while the 0.15015 of the row above goes down to
    // 0.15.
    QTest::newRow("half cent rounds up") << 1.5 << 0.0 << 0.0 << 19.0 << 0.29;
}

void TestCommissionCalculator::argumentOrderIsPercentMinimumFixed()
{
    QFETCH(double, percent);
    QFETCH(double, minimum);
    QFETCH(double, fixed);
    QFETCH(double, toPay);
    QFETCH(double, commission);

    UpperCommissionCalculator upper;
    LowerCommissionCalculator lower;
    upper.setCommission(percent, minimum, fixed);
    lower.setCommission(percent, minimum, fixed);
    QCOMPARE(upper.percent(), percent);
    QCOMPARE(upper.minimum(), minimum);
    QCOMPARE(upper.fixed(), fixed);

    QCOMPARE(upper.commissionFor(toPay), commission);
    // The lower calculator starts from the total: 1010.5 in the first row must split back into
    // 1000 and 10.5.
    QCOMPARE(lower.toPayFor(toPay + commission), toPay);
    QCOMPARE(lower.commissionFor(toPay + commission), commission);
}

void TestCommissionCalculator::lowerUndoesUpper_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("fixed");
    QTest::newRow("percent with minimum and fixed") << 1.0 << 5.0 << 0.5;
    QTest::newRow("fractional percent") << 1.7 << 0.0 << 0.0;
    QTest::newRow("large percent") << 12.5 << 3.0 << 1.25;
    QTest::newRow("minimum only") << 0.0 << 10.0 << 0.0;
}

void TestCommissionCalculator::lowerUndoesUpper()
{
    QFETCH(double, percent);
    QFETCH(double, minimum);
    QFETCH(double, fixed);
    UpperCommissionCalculator upper;
    LowerCommissionCalculator lower;
    upper.setCommission(percent, minimum, fixed);
    lower.setCommission(percent, minimum, fixed);
    // Every cent up to 20 and a spread of larger values.
    for (int cents = 0; cents <= 2000; ++cents) {
        const double toPay = cents / 100.0;
        QCOMPARE(lower.toPayFor(toPay + upper.commissionFor(toPay)), toPay);
    }
    // Each step adds about half, in whole cents: 2000, 3007, 4517 and so on. The product cents * 3
    // stays within 60000000, well inside an int.
    for (int cents = 2000; cents <= 20000000; cents = cents * 3 / 2 + 7) {
        const double toPay = cents / 100.0;
        QCOMPARE(lower.toPayFor(toPay + upper.commissionFor(toPay)), toPay);
    }
}

void TestCommissionCalculator::amountBelowCommissionLeavesNothing()
{
    LowerCommissionCalculator lower;
    lower.setCommission(1.0, 5.0, 0.5);
    // The minimum 5 and the fixed 0.5 use up 5.5 whole. QCOMPARE on doubles is relative, so
    // against 0.0 only an exact zero passes, and a negative remainder would fail.
    QCOMPARE(lower.toPayFor(5.5), 0.0);
    QCOMPARE(lower.toPayFor(3.0), 0.0);
    QCOMPARE(lower.toPayFor(0.0), 0.0);
    QCOMPARE(lower.toPayFor(-10.0), 0.0);
    QCOMPARE(lower.toPayFor(5.51), 0.01);
}

void TestCommissionCalculator::lowerCommissionIsWhatTheAmountHolds()
{
    LowerCommissionCalculator lower;
    lower.setCommission(1.0, 5.0, 0.5);
    for (double amount : {7.0, 105.5, 1000.0, 1010.5, 2345.67}) {
        const double toPay = lower.toPayFor(amount);
        // Compared in whole cents, since a sum of two doubles can miss by a tiny fraction. An
        // amount of 7.0 splits into 1.5 and 5.5.
        QCOMPARE(qRound64((toPay + lower.commissionFor(amount)) * 100), qRound64(amount * 100));
    }
}

void TestCommissionCalculator::upperToPayIsTheValueItself()
{
    UpperCommissionCalculator upper;
    upper.setCommission(1.0, 5.0, 0.5);
    QCOMPARE(upper.toPayFor(250.0), 250.0);
}

QTEST_APPLESS_MAIN(TestCommissionCalculator)
#include "tst_commissioncalculator.moc"
