#include "printservice.h"

#include <support/fakedrivers/bridgefixture.h>
#include <support/fakedrivers/defaultbridgeprinter.h>
#include <support/fakedrivers/fakeshtrihdriver.h>

#include <QSignalSpy>
#include <QtTest>

using TestSupport::fiscalReceipt;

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
    QScopedPointer<TestSupport::BridgeFixture> m_fixture;
    QScopedPointer<TestSupport::FakeShtrihDriver> m_driver;
    QScopedPointer<TestSupport::DefaultBridgePrinter> m_devices;
    QSharedPointer<DeviceCore::FiscalPrinterDevice> m_register;
};

void ShtrihFz54PrintServiceTest::initTestCase()
{
    m_fixture.reset(new TestSupport::BridgeFixture);
    m_driver.reset(new TestSupport::FakeShtrihDriver);
    m_devices.reset(new TestSupport::DefaultBridgePrinter(m_fixture->home()));
    m_register = m_devices->load(QStringLiteral("ShtrihBridgeFZ54"), QStringLiteral("COM3"));
    QVERIFY(m_register);
    QVERIFY(m_register->isEnable());
    QCOMPARE(m_register->deviceName(), QStringLiteral("ШТРИХ-М-01Ф"));
    QCOMPARE(m_driver->written(QStringLiteral("ComNumber")).first().toInt(), 3);
    QCOMPARE(m_driver->written(QStringLiteral("BaudRate")).first().toInt(), 6);
    QCOMPARE(DeviceCore::DevicesManager::instance()->defaultPrinter(), m_register.staticCast<DeviceCore::PrinterDevice>());
}

void ShtrihFz54PrintServiceTest::init()
{
    m_driver->clearJournal();
    m_fixture->clear();
}

void ShtrihFz54PrintServiceTest::cleanupTestCase()
{
    m_register->disable();
    m_register.reset();
    m_devices.reset();
}

void ShtrihFz54PrintServiceTest::sale()
{
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true));

    QCOMPARE(notPrinted.count(), 0);
    const QStringList sent = m_driver->sent();
    QVERIFY2(m_driver->sentInOrder({"CheckType = 0", "OpenCheck()", "StringForPrinting = City water",
                                    "PrintString()", "StringForPrinting = Total: 19.99", "PrintString()",
                                    "StringForPrinting = City water", "SetPrice(double) 19.99", "Sale()",
                                    "CustomerEmail = +79161234567", "FNSendCustomerEmail()", "SetSumm1(double) 19.99",
                                    "CloseCheck()"}),
             qPrintable(sent.join(QLatin1Char('\n'))));
    QCOMPARE(sent.last(), QStringLiteral("CloseCheck()"));
    QCOMPARE(m_driver->value(QStringLiteral("ECRMode")).toInt(), 2);
}

void ShtrihFz54PrintServiceTest::returnCompletes()
{
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(false));

    QCOMPARE(notPrinted.count(), 0);
    const QStringList sent = m_driver->sent();
    QVERIFY2(m_driver->sentInOrder({"CheckType = 2", "OpenCheck()", "PrintString()", "SetPrice(double) 19.99",
                                    "ReturnSale()", "SetSumm1(double) 19.99", "CloseCheck()"}),
             qPrintable(sent.join(QLatin1Char('\n'))));
    QCOMPARE(sent.last(), QStringLiteral("CloseCheck()"));
    QCOMPARE(m_driver->value(QStringLiteral("ECRMode")).toInt(), 2);
    QVERIFY(m_fixture->logged(Log4Qt::Level::ERROR_INT).isEmpty());
}

QTEST_MAIN(ShtrihFz54PrintServiceTest)
#include "tst_shtrihfz54printservice.moc"
