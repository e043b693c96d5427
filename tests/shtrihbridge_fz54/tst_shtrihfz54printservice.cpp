/*
 * Drives PrintService from a receipt down to the commands that reach a fake driver, and checks
 * their order for a sale and for a return. One register, built in initTestCase(), serves both
 * tests, and init() empties its records before each of them. Each test creates its own service,
 * prints one receipt and reads the driver's journal straight after the call, so printing has to be
 * finished when printReceipt() returns.
 */
#include "printservice.h"

#include <support/fakedrivers/defaultbridgeprinter.h>
#include <support/fakedrivers/fakeshtrihdriver.h>

#include <QSignalSpy>
#include <QtTest>

using Register = TestSupport::DefaultBridgePrinter<TestSupport::FakeShtrihDriver>;

// Receipts through the print service on the plug-in as the program loads
// it: the devices manager's default printer on a serial port "COM3"
// registered by name, the register behind the fake Shtrih-M driver.
class ShtrihFz54PrintServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sale();
    void returnCompletes();

private:
    QScopedPointer<Register> m_register;
};

void ShtrihFz54PrintServiceTest::initTestCase()
{
    m_register.reset(new Register(QStringLiteral("ShtrihBridgeFZ54"), QStringLiteral("COM3")));
    const QSharedPointer<DeviceCore::FiscalPrinterDevice> fiscal = m_register->fiscal();
    // A failed check here keeps Qt Test from running sale() and returnCompletes(), which is why
    // they use m_register without testing it.
    QVERIFY(fiscal);
    QVERIFY(fiscal->isEnable());
    QCOMPARE(fiscal->deviceName(), QStringLiteral("ШТРИХ-М-01Ф"));
    QCOMPARE(DeviceCore::DevicesManager::instance()->defaultPrinter(), fiscal.staticCast<DeviceCore::PrinterDevice>());
}

void ShtrihFz54PrintServiceTest::init()
{
    // Both tests end in CloseCheck(), so entries left from the one before could satisfy the next
    // one's checks.
    m_register->driver.clearJournal();
    m_register->fixture.clear();
}

void ShtrihFz54PrintServiceTest::cleanupTestCase()
{
    m_register.reset();
}

void ShtrihFz54PrintServiceTest::sale()
{
    PrintService service;
    // The spy has to be connected before printReceipt(), or a failure signalled during the call
    // would go uncounted.
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(TestSupport::fiscalReceipt(true));

    QCOMPARE(notPrinted.count(), 0);
    const TestSupport::FakeShtrihDriver& driver = m_register->driver;
    // The single 19.99 item gives both the price before Sale() and the sum before CloseCheck();
    // the customer's contact must go out between them, while the receipt is still open.
    QVERIFY2(driver.sentInOrder({"CheckType = 0", "OpenCheck()", "StringForPrinting = City water", "PrintString()",
                                 "StringForPrinting = Total: 19.99", "PrintString()", "StringForPrinting = City water",
                                 "SetPrice(double) 19.99", "Sale()", "CustomerEmail = +79161234567",
                                 "FNSendCustomerEmail()", "SetSumm1(double) 19.99", "CloseCheck()"}),
             qPrintable(driver.sent().join(QLatin1Char('\n'))));
    QCOMPARE(driver.sent().last(), QStringLiteral("CloseCheck()"));
    QCOMPARE(driver.value(QStringLiteral("ECRMode")).toInt(), 2);
}

void ShtrihFz54PrintServiceTest::returnCompletes()
{
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(TestSupport::fiscalReceipt(false));

    QCOMPARE(notPrinted.count(), 0);
    const TestSupport::FakeShtrihDriver& driver = m_register->driver;
    // A return differs from the sale in CheckType, 2 instead of 0, and in ReturnSale() taking the
    // place of Sale().
    QVERIFY2(driver.sentInOrder({"CheckType = 2", "OpenCheck()", "PrintString()", "SetPrice(double) 19.99",
                                 "ReturnSale()", "SetSumm1(double) 19.99", "CloseCheck()"}),
             qPrintable(driver.sent().join(QLatin1Char('\n'))));
    QCOMPARE(driver.sent().last(), QStringLiteral("CloseCheck()"));
    QCOMPARE(driver.value(QStringLiteral("ECRMode")).toInt(), 2);
    QVERIFY(m_register->fixture.logged(Log4Qt::Level::ERROR_INT).isEmpty());
}

QTEST_MAIN(ShtrihFz54PrintServiceTest)
#include "tst_shtrihfz54printservice.moc"
