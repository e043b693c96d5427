/*
 * Prints receipts through PrintService on a register backed by the fake ATOL driver and compares
 * the driver's trace, property reads included. One register is built in initTestCase() and shared
 * by all tests; init() empties its journal and log but does not reset the property values a test
 * has set. The tests about kept checks put an in-memory database into InstanceHolder, look at what
 * the service stored there, and replace it with a null pointer at the end.
 */
#include "printservice.h"

#include <support/fakedatabase.h>
#include <support/fakedrivers/defaultbridgeprinter.h>
#include <support/fakedrivers/fakeatoldriver.h>
#include <support/keptfiscalcheck.h>

#include <common/instanceholder.h>

#include <QSignalSpy>
#include <QtTest>

using Register = TestSupport::DefaultBridgePrinter<TestSupport::FakeAtolDriver>;

namespace {

// The state query the print service makes before every receipt.
const QStringList stateQuery = {"GetStatus()", "read CoverOpened", "read SessionOpened", "read CheckState",
                                "GetCurrentMode()", "read OutOfPaper", "read PrinterMechanismError",
                                "read PrinterCutMechanismError", "read PrinterOverheatError"};

// The trace of opening a check, with type 1 for a sale and 2 for a return; it follows the state
// query in the expected lists.
QStringList openCheck(int checkType)
{
    return {"GetStatus()", "read SessionOpened", "read CheckState", "Password = 52816394", "Mode = 1", "SetMode()",
            "TestMode = false", QStringLiteral("CheckType = %1").arg(checkType), "BufferingMode = false",
            "OpenCheck()"};
}

// The receipt's text is printed inside the open check, before anything is registered. The size of
// this list also serves as an offset into the trace in paymentsReturnKeptUntilClosed(), so it must
// match the printed entries exactly.
const QStringList receiptText = {"FontBold = false", "FontItalic = false", "FontUnderline = false", "Alignment = 0",
                                 "TextWrap = 2", "RecLineSpacing = 0", "Caption = City water", "PrintField()",
                                 "Caption = Total: 19.99", "PrintField()"};

// The checks the print service keeps with their payments, in memory.
class KeptChecks : public TestSupport::FakeDatabase
{
public:
    // The checks still waiting for an answer; settling, dropping or recording one as closed
    // empties this list.
    QList<FiscalCheckOutcome> kept;
    // A history that no method empties, so a test can see what was kept even after the check has
    // gone from the kept list.
    QList<FiscalCheckOutcome> added;
    QList<FiscalCheckOutcome> settled;

    bool keepFiscalCheck(const FiscalCheckOutcome& check) override
    {
        kept.append(check);
        added.append(check);
        return true;
    }
    bool unknownFiscalChecks(QList<FiscalCheckOutcome>& checks) override
    {
        checks = kept;
        return true;
    }
    // Clears the whole list without looking for the matching check, which is enough because each
    // test here deals with one payment. The outcome is stored for the test to examine.
    bool settleFiscalCheck(const FiscalCheckOutcome& outcome) override
    {
        kept.clear();
        settled.append(outcome);
        return true;
    }
    // The arguments that name the payment are ignored, for the same reason as in
    // settleFiscalCheck().
    bool dropFiscalCheck(qlonglong, qint32, bool) override
    {
        kept.clear();
        return true;
    }
    bool recordClosedFiscalCheck(qlonglong, qint32, qint32, qint32) override
    {
        kept.clear();
        return true;
    }
};

} // namespace

// Receipts through the print service on the plug-in as the program loads
// it: the devices manager's default printer on the COM-driver port, the
// register behind the fake ATOL driver.
class AtolPrintServiceTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the tests, init() before each test and each data
    // row, and cleanupTestCase() once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sale();
    void saleWithoutContactWritesNone_data();
    void saleWithoutContactWritesNone();
    void returnCompletes();
    void paymentsReturnKeptUntilClosed();
    void checkLeftByAKillSettledAtStartUp_data();
    void checkLeftByAKillSettledAtStartUp();

private:
    QStringList record() const;

    QScopedPointer<Register> m_register;
};

void AtolPrintServiceTest::initTestCase()
{
    m_register.reset(new Register(QStringLiteral("AtolBridge"), QStringLiteral("ActiveXPort")));
    // Tested before it is dereferenced below. A failure in initTestCase() also keeps Qt Test from
    // running the tests, which would all use this register.
    QVERIFY(m_register->fiscal());
    QVERIFY(m_register->fiscal()->isEnable());
    QCOMPARE(m_register->fiscal()->deviceName(), QStringLiteral("АТОЛ 30Ф"));
}

void AtolPrintServiceTest::init()
{
    m_register->driver.clearJournal();
    m_register->fixture.clear();
}

// Frees the register while the test run is still going on, not later with the test object.
void AtolPrintServiceTest::cleanupTestCase()
{
    m_register.reset();
}

// Leaves out the reads of ResultCode wherever they stand, so the expected lists need not repeat
// them. The work is done on a copy, and the driver's own journal stays whole.
QStringList AtolPrintServiceTest::record() const
{
    QStringList texts = m_register->driver.trace();
    texts.removeAll(QStringLiteral("read ResultCode"));
    return texts;
}

void AtolPrintServiceTest::sale()
{
    PrintService service;
    // The spy has to be there before printing starts, as it counts only signals sent after its
    // creation.
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(TestSupport::fiscalReceipt(true));

    QCOMPARE(notPrinted.count(), 0);
    // The contact is written between registration and payment. The session and check numbers are
    // read after the payment but before CloseCheck(), while the check is still open.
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
    // Forgets the first receipt's trace, so the comparison below covers the receipt without a
    // contact alone.
    m_register->driver.clearJournal();

    PrintablePaymentReceipt receipt = TestSupport::fiscalReceipt(true);
    receipt.customerPhoneOrEmail = contact;
    service.printReceipt(receipt);

    QCOMPARE(notPrinted.count(), 0);
    // The same list as in sale() without the three entries of the contact: AttrNumber, AttrValue
    // and WriteAttribute().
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
    // The return has no payment and writes no contact. CloseCheck() appears once, right after
    // Return(), and must not be sent again by the service: the empty error log and CheckState 0
    // confirm a clean end.
    QCOMPARE(record(), (stateQuery + openCheck(2) + receiptText
                           + QStringList{"Name = City water", "Price = 19.99", "Quantity = 1", "TaxTypeNumber = 6",
                                         "Department = 1", "Return()", "CloseCheck()"}));
    QCOMPARE(m_register->driver.value(QStringLiteral("CheckState")).toInt(), 0);
    QVERIFY(m_register->fixture.logged(Log4Qt::Level::ERROR_INT).isEmpty());
}

void AtolPrintServiceTest::paymentsReturnKeptUntilClosed()
{
    // The test keeps its own shared pointer, so the lists can be read after the service has used
    // the database.
    QSharedPointer<KeptChecks> db(new KeptChecks);
    InstanceHolder::instance()->put(QStringLiteral("database"), db);
    // The register's number is one ahead of the last receipt: with 13 here, the kept check is
    // expected to name 12.
    m_register->driver.set(QStringLiteral("CheckNumber"), 13);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    PrintablePaymentReceipt receipt = TestSupport::fiscalReceipt(false);
    receipt.paymentId = 77;
    receipt.userId = 5;
    service.printReceipt(receipt);

    // Kept with its payment as its print begins, then by the register's
    // numbers read before the register closes it inside the return; it goes
    // once closed.
    QCOMPARE(notPrinted.count(), 0);
    const QStringList trace = record();
    // Skips OpenCheck() and the printed text, then takes the next three entries: the numbers have
    // to be read before Return(), since the bridge closes the check within the same call.
    QCOMPARE(trace.mid(trace.indexOf(QStringLiteral("OpenCheck()")) + 1 + receiptText.size(), 3),
             (QStringList{"GetStatus()", "read Session", "read CheckNumber"}));
    QCOMPARE(trace.last(), QStringLiteral("CloseCheck()"));
    // Kept twice for one payment: first with -1, before the register's numbers are known, then
    // with the last receipt 12. The amount 19.99 is stored as 1999 cents.
    QCOMPARE(db->added.size(), 2);
    QCOMPARE(db->added.first().lastReceipt, -1);
    QVERIFY(!db->added.last().isSale);
    QCOMPARE(db->added.last().lastReceipt, 12);
    QCOMPARE(db->added.last().amountCents, 1999);
    QVERIFY(db->kept.isEmpty());
    // The check was closed in the normal course, so there was nothing left to settle.
    QVERIFY(db->settled.isEmpty());
    InstanceHolder::instance()->put(QStringLiteral("database"), QSharedPointer<QObject>());
}

void AtolPrintServiceTest::checkLeftByAKillSettledAtStartUp_data()
{
    // The check the program was killed in: a return still open on the
    // register, or a sale the register closed.
    QTest::addColumn<bool>("sale");
    // Sets the register's CheckState to 1 or 0 and at the same time says whether CancelCheck() is
    // expected.
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("state");
    QTest::newRow("return still open") << false << true
                                       << "The return check of payment No. 77 was not issued: the return is not "
                                          "registered on the fiscal register. The return check stays due: open "
                                          "payment No. 77 in today's payments or in the notice above them and press "
                                          "\"Print the return check\"."
                                       << int(FiscalCheckOutcome::NotIssued);
    // A register that cannot tell its counter names none.
    QTest::newRow("sale closed") << true << false
                                 << "Whether the fiscal check of payment No. 77 was issued cannot be told: the fiscal "
                                    "register cannot tell its receipt counter. Look at the register's receipts after "
                                    "No. 12 of session 7."
                                 << int(FiscalCheckOutcome::Unsettled);
}

void AtolPrintServiceTest::checkLeftByAKillSettledAtStartUp()
{
    QFETCH(bool, sale);
    QFETCH(bool, stillOpen);
    QFETCH(QString, told);
    QFETCH(int, state);
    QSharedPointer<KeptChecks> db(new KeptChecks);
    // Put straight into the list, as if left by an earlier run. The values come back in the
    // expected messages: payment 77, session 7 and last receipt 12.
    db->kept.append(TestSupport::keptCheck(77, 5, 7, 12, sale, 1999));
    InstanceHolder::instance()->put(QStringLiteral("database"), db);
    m_register->driver.set(QStringLiteral("CheckState"), stillOpen ? 1 : 0);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    QSignalSpy settlements(&service, &PrintService::fiscalCheckSettled);

    service.settleFiscalChecks();

    QCOMPARE(settlements.count(), 1);
    QCOMPARE(settlements.first().first().toString(), told);
    QCOMPARE(db->settled.size(), 1);
    QCOMPARE(int(db->settled.first().state), state);
    // Checks both ways: a check still open must be cancelled, and one the register has closed must
    // not be.
    QCOMPARE(record().contains(QStringLiteral("CancelCheck()")), stillOpen);
    QCOMPARE(m_register->driver.value(QStringLiteral("CheckState")).toInt(), 0);

    // Nothing holds the register back: the next sale prints.
    m_register->driver.clearJournal();
    // Printed with the same service and the database still in place, so a check left unsettled
    // there would show as a receipt not printed.
    service.printReceipt(TestSupport::fiscalReceipt(true));
    QCOMPARE(notPrinted.count(), 0);
    QVERIFY(record().contains(QStringLiteral("CloseCheck()")));
    InstanceHolder::instance()->put(QStringLiteral("database"), QSharedPointer<QObject>());
}

QTEST_MAIN(AtolPrintServiceTest)
#include "tst_atolprintservice.moc"
