/*
 * Prints a sale and a return through PrintService and checks what the plug-in, set up as the
 * default printer, sends to the fake driver. One Register is made for the whole class and shared
 * by both rows, so each row empties the driver's journal before it prints. Success means that
 * receiptNotPrinted stays silent, the expected steps appear in order, and closing the check is the
 * last thing sent.
 */
#include "printservice.h"

#include <support/fakedrivers/defaultbridgeprinter.h>
#include <support/fakedrivers/fakeshtrihdriver.h>

#include <QSignalSpy>
#include <QtTest>

using Register = TestSupport::DefaultBridgePrinter<TestSupport::FakeShtrihDriver>;

// Receipts through the print service on the plug-in as the program loads it,
// as the devices manager's default printer on "COM3".
class ShtrihBridgePrintServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void saleAndReturn_data();
    void saleAndReturn();

private:
    // Built once in initTestCase() and released in cleanupTestCase(), so the enabled printer and
    // its driver serve both rows.
    QScopedPointer<Register> m_register;
};

void ShtrihBridgePrintServiceTest::initTestCase()
{
    m_register.reset(new Register(QStringLiteral("ShtrihBridge"), QStringLiteral("COM3")));
    // Checked first because isEnable() is called through this pointer.
    QVERIFY(m_register->fiscal());
    QVERIFY(m_register->fiscal()->isEnable());
}

void ShtrihBridgePrintServiceTest::cleanupTestCase()
{
    m_register.reset();
}

void ShtrihBridgePrintServiceTest::saleAndReturn_data()
{
    QTest::addColumn<bool>("isSale");
    QTest::addColumn<QStringList>("sequence");
    // The list names the steps that matter, in order; other traffic, such as status queries
    // between them, may stand in between.
    QTest::newRow("sale") << true
                          << QStringList{"CheckType = 0", "OpenCheck()", "StringForPrinting = City water",
                                         "PrintString()", "StringForPrinting = Total: 19.99", "PrintString()",
                                         "StringForPrinting = City water", "Price = 19.99", "Quantity = 1", "Sale()",
                                         "Summ1 = 19.99", "GetECRStatus()", "CloseCheck()"};
    QTest::newRow("return") << false
                            << QStringList{"CheckType = 2", "OpenCheck()", "PrintString()", "Price = 19.99",
                                           "ReturnSale()", "Summ1 = 19.99", "GetECRStatus()", "CloseCheck()"};
}

void ShtrihBridgePrintServiceTest::saleAndReturn()
{
    QFETCH(bool, isSale);
    QFETCH(QStringList, sequence);
    TestSupport::FakeShtrihDriver& driver = m_register->driver;
    driver.clearJournal();
    PrintService service;
    // Connected before printing, so a failure reported during printReceipt() is counted.
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(TestSupport::fiscalReceipt(isSale));

    QCOMPARE(notPrinted.count(), 0);
    QVERIFY2(driver.sentInOrder(sequence), qPrintable(driver.sent().join(QLatin1Char('\n'))));
    QCOMPARE(driver.sent().last(), QStringLiteral("CloseCheck()"));
    // No fiscal storage here: the customer's address is not sent.
    QVERIFY(driver.sent().filter(QStringLiteral("CustomerEmail")).isEmpty());
}

QTEST_MAIN(ShtrihBridgePrintServiceTest)
#include "tst_shtrihbridgeprintservice.moc"
