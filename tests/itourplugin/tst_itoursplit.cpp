#include <itour/itoursplit.h>

#include <QtTest>

// Amounts above the provider's maximum are paid in pieces, none below its
// minimum; limits that would never end the split give no pieces.
class TestItourSplit : public QObject
{
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
};

void TestItourSplit::pieces_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QList<double>>("expected");

    QTest::newRow("three pieces") << 900.0 << 10.0 << 400.0 << QList<double>{400, 400, 100};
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
    QCOMPARE(ItourSplit::limitsAllowSplit(minimum, maximum), maximum >= 0.01 && maximum >= minimum);
}

QTEST_APPLESS_MAIN(TestItourSplit)

#include "tst_itoursplit.moc"
