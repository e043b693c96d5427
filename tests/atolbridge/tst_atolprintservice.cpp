#include "printservice.h"

#include <support/fakedrivers/defaultbridgeprinter.h>
#include <support/fakedrivers/fakeatoldriver.h>

#include <QSignalSpy>
#include <QtTest>

using Register = TestSupport::DefaultBridgePrinter<TestSupport::FakeAtolDriver>;

namespace {

// The state query the print service makes before every receipt.
const QStringList stateQuery = {"GetStatus()", "read CoverOpened", "read SessionOpened", "read CheckState",
                                "GetCurrentMode()", "read OutOfPaper", "read PrinterMechanismError",
                                "read PrinterCutMechanismError", "read PrinterOverheatError"};

QStringList openCheck(int checkType)
{
    return {"GetStatus()", "read SessionOpened", "read CheckState", "Password = 52816394", "Mode = 1", "SetMode()",
            "TestMode = false", QStringLiteral("CheckType = %1").arg(checkType), "BufferingMode = false",
            "OpenCheck()"};
}

const QStringList receiptText = {"FontBold = false", "FontItalic = false", "FontUnderline = false", "Alignment = 0",
                                 "TextWrap = 2", "RecLineSpacing = 0", "Caption = City water", "PrintField()",
                                 "Caption = Total: 19.99", "PrintField()"};

} // namespace

// Receipts through the print service on the plug-in as the program loads
// it: the devices manager's default printer on the COM-driver port, the
// register behind the fake ATOL driver.
class AtolPrintServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sale();
    void saleWithoutContactWritesNone_data();
    void saleWithoutContactWritesNone();
    void returnCompletes();

private:
    QStringList record() const;

    QScopedPointer<Register> m_register;
};

void AtolPrintServiceTest::initTestCase()
{
    m_register.reset(new Register(QStringLiteral("AtolBridge"), QStringLiteral("ActiveXPort")));
    QVERIFY(m_register->fiscal());
    QVERIFY(m_register->fiscal()->isEnable());
    QCOMPARE(m_register->fiscal()->deviceName(), QStringLiteral("АТОЛ 30Ф"));
}

void AtolPrintServiceTest::init()
{
    m_register->driver.clearJournal();
    m_register->fixture.clear();
}

void AtolPrintServiceTest::cleanupTestCase()
{
    m_register.reset();
}

QStringList AtolPrintServiceTest::record() const
{
    QStringList texts = m_register->driver.trace();
    texts.removeAll(QStringLiteral("read ResultCode"));
    return texts;
}

void AtolPrintServiceTest::sale()
{
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(TestSupport::fiscalReceipt(true));

    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(record(), (stateQuery + openCheck(1) + receiptText
                           + QStringList{"Name = City water", "Price = 19.99", "Quantity = 1", "TaxTypeNumber = 5",
                                         "Department = 1", "Registration()", "AttrNumber = 1008",
                                         "AttrValue = +79161234567", "WriteAttribute()", "TestMode = false",
                                         "Summ = 19.99", "TypeClose = 0", "Payment()", "GetStatus()",
                                         "read Session", "read CheckNumber", "CloseCheck()"}));
}

void AtolPrintServiceTest::saleWithoutContactWritesNone_data()
{
    QTest::addColumn<QString>("contact");
    QTest::newRow("no contact") << QString();
    QTest::newRow("empty contact") << "";
}

void AtolPrintServiceTest::saleWithoutContactWritesNone()
{
    QFETCH(QString, contact);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    // The customer before left a contact with the driver.
    service.printReceipt(TestSupport::fiscalReceipt(true));
    m_register->driver.clearJournal();

    PrintablePaymentReceipt receipt = TestSupport::fiscalReceipt(true);
    receipt.customerPhoneOrEmail = contact;
    service.printReceipt(receipt);

    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(record(), (stateQuery + openCheck(1) + receiptText
                           + QStringList{"Name = City water", "Price = 19.99", "Quantity = 1", "TaxTypeNumber = 5",
                                         "Department = 1", "Registration()", "TestMode = false", "Summ = 19.99",
                                         "TypeClose = 0", "Payment()", "GetStatus()", "read Session",
                                         "read CheckNumber", "CloseCheck()"}));
}

void AtolPrintServiceTest::returnCompletes()
{
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(TestSupport::fiscalReceipt(false));

    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(record(), (stateQuery + openCheck(2) + receiptText
                           + QStringList{"Name = City water", "Price = 19.99", "Quantity = 1", "TaxTypeNumber = 6",
                                         "Department = 1", "Return()", "CloseCheck()"}));
    QCOMPARE(m_register->driver.value(QStringLiteral("CheckState")).toInt(), 0);
    QVERIFY(m_register->fixture.logged(Log4Qt::Level::ERROR_INT).isEmpty());
}

QTEST_MAIN(AtolPrintServiceTest)
#include "tst_atolprintservice.moc"
