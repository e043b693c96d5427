/*
 * Sends receipts through PrintService::printReceipt to recording printers and registers, and
 * compares what came of each: the device calls in order, the log lines, the signals and the rows
 * in the database. A test installs a device as the default printer, tells it which step fails or
 * what state it shows, prints one receipt and then reads these traces. The database, the settings
 * object and the devices manager outlive a single test. Between tests init and cleanup renew the
 * log, the kept checks, the settings and the default printer, but not the stored fiscal numbers.
 * So tests that look up a fiscal record use payment numbers of their own or delete the old rows
 * first.
 */
#include "paymentrepository.h"
#include "printservice.h"
#include "recordingdevices.h"
#include "servicesetup.h"

#include <support/fakesettings.h>
#include <support/keptfiscalcheck.h>

#include <common/enumkeys.h>
#include <common/instanceholder.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeSettings;

namespace {

// The database is opened for this user, the receipts carry it and fiscalRecord looks numbers up by
// it. All three have to agree, or a stored record would not be found.
const int operatorId = 5;
// The text reaches the device as one printString call, line breaks included, so the expected call
// is "printString " followed by this whole string.
const QString receiptText = QStringLiteral("City water\nAccount: 123456\nTotal: 150.00");
// The reason goes in place of %1 and the full stop comes from the pattern: "printer error" gives
// "The receipt was not printed: printer error." Reasons in the data tables are therefore written
// without a full stop.
const QString notPrinted = QStringLiteral("The receipt was not printed: %1.");
const QString returnNotPrinted = QStringLiteral("The return check was not printed: %1.");
const QString notAnswering = QStringLiteral("the printer does not answer: it is switched off or unplugged");

// Log messages are compared whole, with the method's signature and a line break in front. The
// signature is spelled out here by hand, so the expected text of every log check depends on this
// one line.
QString logged(const QString& text)
{
    return QStringLiteral("[void PrintService::printReceipt(const PrintablePaymentReceipt&)]\n") + text;
}

// An empty list stays empty, so a data row that expects no errors compares against an empty log
// and fails on any stray message.
QStringList logged(const QStringList& texts)
{
    QStringList messages;
    for (const QString& text : texts)
        messages << logged(text);
    return messages;
}

// Gives the fiscal sale for the device that the tests start from; each changes only the fields it
// is about. A payment number of 0 stands for a receipt with no payment behind it. isDueReceipt is
// left alone here, so tests about due receipts set it themselves.
PrintablePaymentReceipt saleReceipt(qint64 paymentId)
{
    PrintablePaymentReceipt receipt;
    receipt.providerName = QStringLiteral("City water");
    receipt.amount = QStringLiteral("150.00");
    receipt.text = receiptText;
    receipt.isFiscal = true;
    receipt.toDevice = true;
    receipt.isSale = true;
    receipt.paymentId = paymentId;
    receipt.userId = operatorId;
    receipt.customerPhoneOrEmail = QStringLiteral("+79161234567");
    return receipt;
}

// A register that writes where its receipt goes into its log, as the bridges
// of the registers do.
class TellingFiscal : public RecordingFiscal
{
public:
    using RecordingFiscal::RecordingFiscal;

    bool setCustomerEmailOrPhone(QString emailOrPhone) override
    {
        // Written to the logger that the test's appender listens to, with the address in full.
        // Whatever hides the address has to act on the log, as this class does nothing to mask it.
        Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))
            ->info(QStringLiteral("Customer address set: %1").arg(emailOrPhone));
        // The base class still records the call, so the test can check that the address itself
        // reached the register unmasked.
        return RecordingFiscal::setCustomerEmailOrPhone(emailOrPhone);
    }
};

} // namespace

// Receipts on the default printer of the devices manager, with the real
// database worker keeping the fiscal numbers. This machine has no system
// printer here: the scheduler the test points at does not exist.
class TestPrintService : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once before the rest, init and cleanup
    // run around each test and each data row. A slot ending in _data is not a test: it fills the
    // table for the slot of the same name without the ending. A renamed test whose _data slot
    // keeps the old name would lose its rows.
    void initTestCase();
    void init();
    void cleanup();

    void fiscalSale();
    void customersAddressStaysOutOfTheLog();
    void fiscalReturn();
    void fiscalStepFails_data();
    void fiscalStepFails();
    void failedStepToldByTheRegistersError_data();
    void failedStepToldByTheRegistersError();
    void closeKeptWithPaymentUntilConfirmed_data();
    void closeKeptWithPaymentUntilConfirmed();
    void checkThatMayBeIssuedIsLeftAsItIs_data();
    void checkThatMayBeIssuedIsLeftAsItIs();
    void unknownCheckSettledBeforeTheRegistersNextDocument_data();
    void unknownCheckSettledBeforeTheRegistersNextDocument();
    void oneDocumentAtATime_data();
    void oneDocumentAtATime();
    void amountsReachRegisterInCents_data();
    void amountsReachRegisterInCents();
    void printedAsText_data();
    void printedAsText();
    void failedTextPrintReported();
    void refusedFeedOrCutReported_data();
    void refusedFeedOrCutReported();
    void silentPrinterStopsAtOnce_data();
    void silentPrinterStopsAtOnce();
    void notPrintedToldAsDueWithItsButton_data();
    void notPrintedToldAsDueWithItsButton();
    void paperLowStillPrints();
    void paperOutPrintsNothing();
    void noFiscalRecordWithoutPaymentId_data();
    void noFiscalRecordWithoutPaymentId();
    void deviceReceiptWithoutDefaultPrinter_data();
    void deviceReceiptWithoutDefaultPrinter();
    void receiptNotForDeviceIgnoresDefaultPrinter();
    void documentNeedsSystemPrinter();
    void defaultPrinterKind_data();
    void defaultPrinterKind();
    void receiptThatCameOutIsAnnounced_data();
    void receiptThatCameOutIsAnnounced();

private:
    // Tells whether fiscal numbers are stored for the payment. Both pointers may be left null by a
    // caller who wants only the yes or no.
    bool fiscalRecord(qint64 paymentId, int* session = nullptr, int* document = nullptr);

    // Declared before m_db, so it is destroyed after it: members go in reverse order, and the
    // worker's pointer is let go while the fixture still stands.
    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    // The same object is handed to the InstanceHolder, so values a test inserts here are the ones
    // the service reads.
    QSharedPointer<FakeSettings> m_settings;
    // Replaced in init for every test and data row; holds what the DeviceCore logger received
    // since then, or since the test's own clear().
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

// Builds what all tests share. A failed check here makes Qt Test skip the tests, so none of them
// runs without its database.
void TestPrintService::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    // Set before any test makes a PrintService, so that printing through the system in this
    // process looks for the socket in the fixture's home folder. On a machine with real printers
    // the "no system printer" tests would otherwise depend on its setup, and could print.
    qputenv("CUPS_SERVER", QDir(m_files.home()).filePath(QStringLiteral("no-scheduler.sock")).toLocal8Bit());
    m_db = ServiceSetup::openDatabase(m_files, operatorId);
    QVERIFY(m_db);
    m_settings.reset(new FakeSettings);
    // Registered under the name "settings" once for the whole run; init then only empties the
    // values, so the registered object stays the same.
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);
}

// Empties the table of kept checks, since a check left unknown by one test would be settled, or
// would block printing, in the next. The table of stored fiscal numbers is not emptied, so a
// payment number used twice can find the record of an earlier test.
void TestPrintService::init()
{
    // Each test meets the register with no check left unknown.
    QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("DELETE FROM fiscalOutcome")));
    // Drops settings such as PrintWithoutReceiptPrinter, which one test sets and which would
    // change where the next one's receipts go.
    m_settings->values.clear();
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_log);
}

// Qt Test calls this after a failed test too, so a check that returns early from a test leaves
// neither the appender nor the device behind.
void TestPrintService::cleanup()
{
    // init adds a new appender each time to a logger that lives as long as the process. Without
    // the removal the old ones would gather there and go on receiving messages.
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_log);
    // The devices manager is one object for the process. The tests about a missing receipt printer
    // install nothing and rely on this null pointer being put back.
    DeviceCore::DevicesManager::instance()->setDefaultPrinter(QSharedPointer<DeviceCore::PrinterDevice>());
}

// Reads the numbers into locals that start at 0 and copies them out whether or not a record was
// found. Tests count on this: with no record they expect the document number to be 0, not what the
// caller's variable held before.
bool TestPrintService::fiscalRecord(qint64 paymentId, int* session, int* document)
{
    qint32 sessionNumber = 0;
    qint32 documentNumber = 0;
    const bool found = m_db->getFiscalPayment(paymentId, operatorId, sessionNumber, documentNumber);
    if (session)
        *session = sessionNumber;
    if (document)
        *document = documentNumber;
    return found;
}

void TestPrintService::fiscalSale()
{
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    // Session and document differ, so a record that mixed up the two would not pass as 12 and 345.
    fiscal->sessionNumber = 12;
    fiscal->documentNumber = 345;
    // Drops what installing the printer may have logged, so that the whole-list comparisons below
    // see only the messages of the printing.
    m_log->clear();
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(saleReceipt(101));

    // The order matters as much as the calls. The state is asked before a check is opened, and
    // getCheckInfo comes before closeCheck, because the numbers have to be known and kept before
    // the step whose outcome may be lost.
    QCOMPARE(fiscal->calls, (QStringList{QStringLiteral("queryPrinterState"), QStringLiteral("openCheck sale"),
                                         QStringLiteral("setTextWrap 2"), QStringLiteral("printString ") + receiptText,
                                         QStringLiteral("registration City water 150.00 1"),
                                         QStringLiteral("setCustomerEmailOrPhone +79161234567"),
                                         QStringLiteral("payment 150.00"), QStringLiteral("getCheckInfo"),
                                         QStringLiteral("closeCheck")}));
    int session = 0;
    int document = 0;
    QVERIFY(fiscalRecord(101, &session, &document));
    QCOMPARE(session, 12);
    QCOMPARE(document, 345);
    // The whole list of INFO messages is compared, so an extra message fails the test as a missing
    // one does.
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT),
             logged(QStringList{QStringLiteral("fiscalPrinter->open check"),
                     QStringLiteral("Selling successfully completed for provider: City water, with amount: 150.00")}));
    QVERIFY(m_log->messages(Log4Qt::Level::ERROR_INT).isEmpty());
    QCOMPARE(reports.count(), 0);
}

// The register gets the customer's address; its log, and any later one,
// shows it masked.
void TestPrintService::customersAddressStaysOutOfTheLog()
{
    auto fiscal = installDefaultPrinter<TellingFiscal>(QStringLiteral("Register"));
    PrintService service;
    // No payment behind it: no fiscal record either.
    PrintablePaymentReceipt receipt = saleReceipt(0);
    // Mixed case here and the other case in the line logged below: the second line is hidden only
    // if the address is matched without regard to case.
    receipt.customerPhoneOrEmail = QStringLiteral("Petrova.A@example.org");

    // The service is given the address with this receipt; the line logged after it comes from
    // outside the service and shows that the masking outlasts the printing.
    service.printReceipt(receipt);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))
        ->error(QStringLiteral("Receipt for petrova.a@EXAMPLE.org not delivered"));

    QVERIFY(fiscal->calls.contains(QStringLiteral("setCustomerEmailOrPhone Petrova.A@example.org")));
    QCOMPARE(m_log->lines().filter(QStringLiteral("@")),
             (QStringList{QStringLiteral("Customer address set: *******.*@*******.***"),
                          QStringLiteral("Receipt for *******.*@*******.*** not delivered")}));
}

// A return is shorter than a sale: returnAmount both registers it and closes the check, so no
// registration, payment or closeCheck follows. The receipt still carries a customer's address, yet
// none is sent to the register.
void TestPrintService::fiscalReturn()
{
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    fiscal->documentNumber = 346;
    m_log->clear();
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    PrintablePaymentReceipt receipt = saleReceipt(102);
    receipt.isSale = false;
    service.printReceipt(receipt);

    // Kept with its payment before the register closes it inside
    // returnAmount, by the counter read before; gone once it closed.
    QCOMPARE(fiscal->calls, (QStringList{QStringLiteral("queryPrinterState"), QStringLiteral("openCheck return"),
                                         QStringLiteral("setTextWrap 2"), QStringLiteral("printString ") + receiptText,
                                         QStringLiteral("getCheckInfo"),
                                         QStringLiteral("returnAmount City water 150.00 1")}));
    // A return leaves no fiscal record even when it succeeds; only a sale's numbers are stored
    // with the payment.
    QVERIFY(!fiscalRecord(102));
    QList<FiscalCheckOutcome> unknown;
    QVERIFY(m_db->unknownFiscalChecks(unknown));
    QVERIFY(unknown.isEmpty());
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT),
             logged(QStringList{QStringLiteral("fiscalPrinter->open check"),
                     QStringLiteral("Return successfully completed for provider: City water, with amount: 150.00")}));
    QCOMPARE(reports.count(), 0);
}

// Each row names the failing step and the calls expected up to and after it. The state query is
// left out of the lists, because the test adds it in front. Several failing steps are written with
// commas between them.
void TestPrintService::fiscalStepFails_data()
{
    QTest::addColumn<bool>("sale");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("errors");
    // Whether the fiscal numbers are found with the payment afterwards. A step that fails before
    // the close leaves none, since no document exists that they could name.
    QTest::addColumn<bool>("stored");
    // The register closed the check: a report then says that it was not
    // recorded (%1 the payment).
    QTest::addColumn<bool>("closed");
    // Only the reason, without the sentence around it; the test adds that by the kind of receipt.
    // An empty reason means that nothing is reported.
    QTest::addColumn<QString>("report");

    const QString open = QStringLiteral("openCheck sale");
    const QString wrap = QStringLiteral("setTextWrap 2");
    const QString print = QStringLiteral("printString ") + receiptText;
    const QString registration = QStringLiteral("registration City water 150.00 1");
    const QString phone = QStringLiteral("setCustomerEmailOrPhone +79161234567");
    const QString payment = QStringLiteral("payment 150.00");
    // Listed twice in the row where it fails: the read is tried once more before the check is
    // given up and cancelled.
    const QString info = QStringLiteral("getCheckInfo");
    const QString close = QStringLiteral("closeCheck");
    const QString cancel = QStringLiteral("cancelCheck");
    // A refused registration and a refused payment give the operator the same sentence. Which of
    // the two it was is told only by the log, whose lines differ.
    const QString saleNotRegistered = QStringLiteral("the fiscal register could not register the sale");

    // The device layer tries to repair the register before it gives up.
    QTest::newRow("open check") << true << "openCheck"
                                << QStringList{open, QStringLiteral("newDocument"), open} << QStringList() << false
                                << false << "the fiscal register could not open a check";
    // A step that fails inside the check cancels it: no check is left open.
    QTest::newRow("print") << true << "printString" << QStringList{open, wrap, print, cancel}
                           << QStringList{QStringLiteral("fiscalPrinter->print error")} << false << false
                           << "printer error";
    // The text is already on the paper at this point, so the check is cancelled rather than merely
    // dropped: the row expects cancelCheck straight after the refused registration.
    QTest::newRow("registration") << true << "registration" << QStringList{open, wrap, print, registration, cancel}
                                  << QStringList{QStringLiteral("fiscalPrinter->registration error")} << false
                                  << false << saleNotRegistered;
    // A refused address does not stop the sale. The error is logged, the payment and the close
    // follow, the numbers are stored and the operator is told nothing.
    QTest::newRow("customer contact goes on")
        << true << "setCustomerEmailOrPhone" << QStringList{open, wrap, print, registration, phone, payment, info, close}
        << QStringList{QStringLiteral("fiscalPrinter->setCustomerEmailOrPhone error")} << true << true << QString();
    // The address was sent before the payment, so its call stands in the list although the sale
    // fails. getCheckInfo does not: the numbers are not read for a check that will not be closed.
    QTest::newRow("payment") << true << "payment"
                             << QStringList{open, wrap, print, registration, phone, payment, cancel}
                             << QStringList{QStringLiteral("fiscalPrinter->payment error")} << false
                             << false << saleNotRegistered;
    // Without the numbers read before it, nothing could settle a close
    // whose outcome a kill left unknown: it is not sent.
    QTest::newRow("check info keeps the close back")
        << true << "getCheckInfo" << QStringList{open, wrap, print, registration, phone, payment, info, info, cancel}
        << QStringList{QStringLiteral("fiscalPrinter->getCheckInfo error")} << false << false
        << "the fiscal register could not close the check";
    // The numbers read before the close name no document when it failed.
    QTest::newRow("close") << true << "closeCheck"
                           << QStringList{open, wrap, print, registration, phone, payment, info, close, cancel}
                           << QStringList{QStringLiteral("fiscalPrinter->closeCheck error")} << false
                           << false << "the fiscal register could not close the check";
    // When the cancel fails as well, both errors are logged, but the report keeps to the first
    // cause. The cancel is tried once and not repeated.
    QTest::newRow("close, cancel refused too")
        << true << "closeCheck,cancelCheck"
        << QStringList{open, wrap, print, registration, phone, payment, info, close, cancel}
        << QStringList{QStringLiteral("fiscalPrinter->closeCheck error"), QStringLiteral("fiscalPrinter->cancelCheck error")}
        << false << false << "the fiscal register could not close the check";
    // The counter is read before returnAmount, since that call also closes the check. A plain
    // refusal of it is followed by a cancel, as for a sale's close, and the report speaks of the
    // return check.
    QTest::newRow("return") << false << "returnAmount"
                            << QStringList{QStringLiteral("openCheck return"), wrap, print, info,
                                           QStringLiteral("returnAmount City water 150.00 1"), cancel}
                            << QStringList{QStringLiteral("fiscalPrinter->returnAmount error")} << false
                            << false << "the fiscal register could not register the return";
}

void TestPrintService::fiscalStepFails()
{
    QFETCH(bool, sale);
    QFETCH(QString, failing);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, errors);
    QFETCH(bool, stored);
    QFETCH(bool, closed);
    QFETCH(QString, report);

    // Static, so that it goes on counting across the rows: 201 for the first, 202 for the second
    // and so on. A row that stores numbers then cannot make a later row's lookup succeed.
    static qint64 paymentId = 200;
    ++paymentId;
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    // "closeCheck,cancelCheck" becomes two failing steps; a single name without a comma becomes a
    // list of one.
    const QStringList failingSteps = failing.split(QLatin1Char(','));
    fiscal->failing = QSet<QString>(failingSteps.cbegin(), failingSteps.cend());
    fiscal->documentNumber = 17;
    m_log->clear();
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    PrintablePaymentReceipt receipt = saleReceipt(paymentId);
    receipt.isSale = sale;
    service.printReceipt(receipt);

    // Compares the complete list, so a step sent after the failure, or a missing cancel, shows up
    // here.
    QCOMPARE(fiscal->calls, QStringList{QStringLiteral("queryPrinterState")} + calls);
    QStringList errorLines;
    // arg() is called only where there is a %1 to fill, as QString warns about an argument without
    // a place.
    for (const QString& error : qAsConst(errors))
        errorLines << (error.contains(QLatin1String("%1")) ? error.arg(paymentId) : error);
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT), logged(errorLines));
    QCOMPARE(fiscalRecord(paymentId), stored);
    // With "printer error" and a sale this expects one report, "The receipt was not printed:
    // printer error."; a return takes the other pattern. With an empty reason the list is empty,
    // so any report at all fails the row.
    const QStringList expectedReports = report.isEmpty() ? QStringList()
                                        : closed         ? QStringList{report.arg(paymentId)}
                                                         : QStringList{(sale ? notPrinted : returnNotPrinted).arg(report)};
    // Each emission is a list of the signal's arguments, and the text is the first. Collecting the
    // texts compares their number and their wording in one step.
    QStringList reported;
    for (const QList<QVariant>& emission : qAsConst(reports))
        reported << emission.first().toString();
    QCOMPARE(reported, expectedReports);
    // A sale whose check was closed says so, whatever failed before.
    const QString success = QStringLiteral("Selling successfully completed for provider: City water, with amount: 150.00");
    // Checked in both directions: the line must be there for a closed sale and must be missing for
    // a failed one and for a return.
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT).contains(logged(success)), sale && closed);
}

// Pairs the step that fails with the error the register gives for it. The same error leads to the
// same sentence whichever step met it, so paper running out reads alike at the opening, in the
// text and in the registration.
void TestPrintService::failedStepToldByTheRegistersError_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("report");

    // Held as int because the column is declared int, and Qt Test insists that a value has the
    // column's type. The test casts it back to the enum.
    const int paperOut = DeviceCore::PrinterDevice::NoPaperError;
    const int longSession = DeviceCore::PrinterDevice::SessionTimeoutError;
    const QString noPaper = QStringLiteral("The receipt was not printed: the printer is out of paper.");
    const QString overDay = QStringLiteral("The receipt was not printed: the fiscal register's session has lasted more "
                                           "than 24 hours: close it with a Z report.");
    QTest::newRow("open, paper out") << "openCheck" << paperOut << noPaper;
    QTest::newRow("open, session over 24 hours") << "openCheck" << longSession << overDay;
    QTest::newRow("text, paper out") << "printString" << paperOut << noPaper;
    QTest::newRow("sale, paper out") << "registration" << paperOut << noPaper;
    QTest::newRow("payment, session over 24 hours") << "payment" << longSession << overDay;
    // An error that explains nothing falls back to the sentence about the step. In this case it is
    // the failed opening, as in the first row of fiscalStepFails.
    QTest::newRow("open, nothing more told")
        << "openCheck" << int(DeviceCore::PrinterDevice::UnknowError)
        << "The receipt was not printed: the fiscal register could not open a check.";
}

// The operator reads why the register refused, not only which step failed.
void TestPrintService::failedStepToldByTheRegistersError()
{
    QFETCH(QString, failing);
    QFETCH(int, error);
    QFETCH(QString, report);

    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    fiscal->failing = {failing};
    // Sets the error the register gives for its failing step; the step alone would not tell paper
    // running out from an overlong session.
    fiscal->failure = DeviceCore::PrinterDevice::PrinterError(error);
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    // Counts on from 261 across the rows, so each of them looks for a record under a number no
    // earlier row has used.
    static qint64 paymentId = 260;
    service.printReceipt(saleReceipt(++paymentId));

    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().first().toString(), report);
    QVERIFY(!fiscalRecord(paymentId));
}

void TestPrintService::closeKeptWithPaymentUntilConfirmed_data()
{
    // The database takes the check kept before the close.
    QTest::addColumn<bool>("keeps");
    // The register closes it.
    QTest::addColumn<bool>("closes");
    // The calls from getCheckInfo to the end. What comes before them is the same in each row and
    // is covered by fiscalSale.
    QTest::addColumn<QStringList>("lastCalls");
    QTest::addColumn<QString>("report");

    const QString info = QStringLiteral("getCheckInfo");
    const QString close = QStringLiteral("closeCheck");
    const QString cancel = QStringLiteral("cancelCheck");
    QTest::newRow("closed") << true << true << QStringList{info, close} << QString();
    QTest::newRow("close refused") << true << false << QStringList{info, close, cancel}
                                   << "The receipt was not printed: the fiscal register could not close the check.";
    // The register would close the check, yet closeCheck must not be sent: a close whose outcome
    // got lost could not be settled later without the kept row. The check is cancelled instead.
    QTest::newRow("not kept, not sent")
        << false << true << QStringList{info, cancel}
        << "The receipt was not printed: the fiscal check could not be stored with the payment before its close.";
}

void TestPrintService::closeKeptWithPaymentUntilConfirmed()
{
    QFETCH(bool, keeps);
    QFETCH(bool, closes);
    QFETCH(QStringList, lastCalls);
    QFETCH(QString, report);
    static qint64 paymentId = 700;
    ++paymentId;
    // The trigger makes the database refuse a new kept check that carries a receipt counter of 0
    // or more, which is what the service writes before the close. Other tables are not touched, so
    // the failure stays limited to that one step.
    if (!keeps)
        QVERIFY(m_files.exec(QStringLiteral("base"),
                             QStringLiteral("CREATE TRIGGER refuse_outcome BEFORE INSERT ON fiscalOutcome "
                                            "WHEN NEW.lastReceipt >= 0 BEGIN SELECT RAISE(ABORT, 'refused by the "
                                            "test'); END")));
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    fiscal->sessionNumber = 7;
    fiscal->documentNumber = 13;
    if (!closes)
        fiscal->failing = {QStringLiteral("closeCheck")};
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(saleReceipt(paymentId));
    // Dropped right after the printing and before the comparisons. A failed comparison leaves the
    // function at once, and the trigger would then stay in the shared database and upset later
    // tests.
    if (!keeps)
        QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("DROP TRIGGER refuse_outcome")));

    // Cuts the list at the first getCheckInfo. In the row that refuses the kept check the rest is
    // getCheckInfo and cancelCheck, which proves that no close was sent in between.
    QCOMPARE(fiscal->calls.mid(fiscal->calls.indexOf(QStringLiteral("getCheckInfo"))), lastCalls);
    QStringList reported;
    for (const QList<QVariant>& emission : qAsConst(reports))
        reported << emission.first().toString();
    QCOMPARE(reported, report.isEmpty() ? QStringList() : QStringList{report});
    int document = 0;
    // Numbers are stored only when the check was both kept and closed. Session 7 and document 13
    // come from the register set up above; in the other rows fiscalRecord hands back 0.
    QCOMPARE(fiscalRecord(paymentId, nullptr, &document), keeps && closes);
    QCOMPARE(document, keeps && closes ? 13 : 0);
    // A sale closed or refused leaves its payment as any other; a refused
    // one may be printed again.
    QCOMPARE(m_db->fiscalCheckOutcome(paymentId, operatorId).state, FiscalCheckOutcome::NoRecord);
    // The kept row must be gone after a refused close as well as after a good one. If it stayed,
    // the next document would first ask the register about a check whose outcome is known.
    QList<FiscalCheckOutcome> unknown;
    QVERIFY(m_db->unknownFiscalChecks(unknown));
    QVERIFY(unknown.isEmpty());
}

void TestPrintService::checkThatMayBeIssuedIsLeftAsItIs_data()
{
    QTest::addColumn<bool>("sale");
    QTest::addColumn<QStringList>("calls");
    // The step that closes the check: closeCheck for a sale, returnAmount for a return. It is both
    // the step made to fail and the one named in the log.
    QTest::addColumn<QString>("failedStep");
    // A sale's check is kept with its payment until the register settles
    // it; a return has no fiscal record to settle into.
    QTest::addColumn<QString>("message");

    const QString wrap = QStringLiteral("setTextWrap 2");
    const QString print = QStringLiteral("printString ") + receiptText;
    // The list ends with closeCheck. The same failing step in fiscalStepFails is followed by
    // cancelCheck; here the difference is that the register cannot prove the check was not issued.
    QTest::newRow("sale") << true
                          << QStringList{QStringLiteral("openCheck sale"), wrap, print,
                                         QStringLiteral("registration City water 150.00 1"),
                                         QStringLiteral("setCustomerEmailOrPhone +79161234567"),
                                         QStringLiteral("payment 150.00"), QStringLiteral("getCheckInfo"),
                                         QStringLiteral("closeCheck")}
                          << "closeCheck"
                          << "The fiscal check of payment No. 501 may have been issued: the fiscal register did not "
                             "confirm it. If the register printed it, give it to the customer. Before its next "
                             "document the register is asked again, and you are told whether the check was issued.";
    // For a return the doubt arises at returnAmount, and again nothing follows it. The message
    // differs from the sale's only in speaking of the return check.
    QTest::newRow("return") << false
                            << QStringList{QStringLiteral("openCheck return"), wrap, print,
                                           QStringLiteral("getCheckInfo"),
                                           QStringLiteral("returnAmount City water 150.00 1")}
                            << "returnAmount"
                            << "The return check of payment No. 501 may have been issued: the fiscal register did not "
                               "confirm it. If the register printed it, give it to the customer. Before its next "
                               "document the register is asked again, and you are told whether the check was issued.";
}

void TestPrintService::checkThatMayBeIssuedIsLeftAsItIs()
{
    QFETCH(bool, sale);
    QFETCH(QStringList, calls);
    QFETCH(QString, failedStep);
    QFETCH(QString, message);
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    fiscal->failing = {failedStep};
    // Turns the failure of the closing step from a refusal into an open question. Without it the
    // service would take the check as not issued, cancel it and leave nothing kept.
    fiscal->closeUnproved = true;
    m_log->clear();
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    PrintablePaymentReceipt receipt = saleReceipt(501);
    receipt.isSale = sale;
    service.printReceipt(receipt);

    // No cancel: its notice would stand under a receipt that may be valid.
    QCOMPARE(fiscal->calls, QStringList{QStringLiteral("queryPrinterState")} + calls);
    QVERIFY(!fiscalRecord(501));
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT),
             logged(QStringList{QStringLiteral("fiscalPrinter->%1 error").arg(failedStep),
                                QStringLiteral("Fiscal check of payment 501 may have been issued")}));
    // One report only, and it does not say that the receipt was not printed, because the
    // customer's check may well be lying in the printer.
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().first().toString(), message);
    // Kept with its payment, a sale's or a return's alike, until the
    // register settles it.
    QList<FiscalCheckOutcome> unknown;
    QVERIFY(m_db->unknownFiscalChecks(unknown));
    QCOMPARE(unknown.size(), 1);
    QCOMPARE(unknown.first().ptId, 501);
    QCOMPARE(unknown.first().state, FiscalCheckOutcome::Unknown);
    QCOMPARE(unknown.first().isSale, sale);
    // The test sets no numbers on the register, so 7 and 12 are the ones it shows by itself. They
    // are what a later settlement is asked with, as "settleCheck 7 12".
    QCOMPARE(unknown.first().sessionNumber, 7);
    QCOMPARE(unknown.first().lastReceipt, 12);
    // The amount is kept in cents: "150.00" on the receipt is 15000 here.
    QCOMPARE(unknown.first().amountCents, 15000);
}

// Every row begins with one kept check of payment 501 and then prints a receipt of payment 502.
// The columns tell what the register and the database answer, how the check ends up recorded, what
// is told about it and whether the second receipt is held back.
void TestPrintService::unknownCheckSettledBeforeTheRegistersNextDocument_data()
{
    using Outcome = DeviceCore::FiscalPrinterDevice::CheckOutcome;
    // The check kept before its close: a sale's or a return's, with the
    // register it went to ("" kept before registers were told apart).
    QTest::addColumn<bool>("sale");
    QTest::addColumn<QString>("keptOn");
    // The register now: its number ("untold": it does not answer the
    // question), what it tells of the check and the counter and cash it shows.
    QTest::addColumn<QString>("registerNumber");
    QTest::addColumn<int>("outcome");
    // Session, receipt counter and cash in cents, in this order; -1 stands for a value the
    // register does not tell. The kept check has 100000 in cash, so a shown 102000 reads as "from
    // 1000.00 to 1020.00": a rise of 20.00, not the check's 150.00.
    QTest::addColumn<QList<qint64>>("shown");
    // What the database refuses: "settlement", "list" or nothing.
    QTest::addColumn<QString>("refused");
    // Whether the receipt printed next is a fiscal one. The kept check is settled before a plain
    // slip too.
    QTest::addColumn<bool>("fiscal");
    // The state the kept row must have afterwards. Unknown means it is still open and will be
    // asked about again.
    QTest::addColumn<FiscalCheckOutcome::State>("recorded");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("notPrinted");

    // An issued check needs nothing more from the operator, so the sentence ends there. The texts
    // for the other outcomes say what to do next.
    const QString issued = QStringLiteral("The fiscal check of payment No. 501 was issued.");
    const QString notIssued = QStringLiteral(
        "The fiscal check of payment No. 501 was not issued. The receipt stays due: open payment No. 501 in today's "
        "payments or in the notice above them and press \"Print the receipt\"; the button is there once the gateway "
        "has made the payment.");
    // Counter 12 in session 7 comes from the kept check and 14 from what the register shows now.
    // With two receipts in between, the text sends the operator to everything after No. 12 instead
    // of to one receipt.
    const QString unsettled = QStringLiteral(
        "Whether the fiscal check of payment No. 501 was issued cannot be told: the register's receipt counter stood "
        "at 12 in session 7 before the close and stands at 14 in session 7 now. Look at the register's receipts "
        "after No. 12 of session 7.");
    const QString untold = QStringLiteral("The receipt was not printed: the fiscal register has not told whether the "
                                          "fiscal check of payment No. 501 was issued.");
    // The counter went from 12 to 14, and the cash is not told. It is shown in rows where the
    // register's own answer decides, so it appears only in the text of the unsettled ones.
    const QList<qint64> moved{7, 14, -1};
    // Runs the four answers of the register before a fiscal sale and before a slip. The second
    // receipt's kind must make no difference to how the first check is settled.
    for (const bool fiscal : {true, false}) {
        const char* next = fiscal ? "sale" : "slip";
        QTest::addRow("issued, then a %s", next) << true << "" << "" << int(Outcome::Issued) << QList<qint64>{7, 13, 1000}
                                                 << "" << fiscal << FiscalCheckOutcome::Issued << issued << QString();
        QTest::addRow("not issued, then a %s", next) << true << "" << "" << int(Outcome::NotIssued) << moved << ""
                                                     << fiscal << FiscalCheckOutcome::NotIssued << notIssued
                                                     << QString();
        // Unsettled is an end state: the question goes to the operator and the next receipt
        // prints. This is what sets it apart from the following row, where the register has not
        // answered.
        QTest::addRow("left to the operator, then a %s", next)
            << true << "" << "" << int(Outcome::Unsettled) << moved << "" << fiscal << FiscalCheckOutcome::Unsettled
            << unsettled << QString();
        // Without an answer the check stays Unknown, nothing is told as settled, and the next
        // receipt is refused. Printing it would move the counter that the answer depends on.
        QTest::addRow("not told, then a %s", next) << true << "" << "" << int(Outcome::NotTold) << moved << ""
                                                   << fiscal << FiscalCheckOutcome::Unknown << QString() << untold;
    }

    // A register that cannot tell its counter: no number it does not know.
    QTest::newRow("register without a counter") << true << "" << "" << int(Outcome::Unsettled)
                                                << QList<qint64>{-1, -1, -1} << "" << true
                                                << FiscalCheckOutcome::Unsettled
                                                << "Whether the fiscal check of payment No. 501 was issued cannot be "
                                                   "told: the fiscal register cannot tell its receipt counter. Look "
                                                   "at the register's receipts after No. 12 of session 7."
                                                << QString();
    // One receipt came after it, and the cash does not show it is this one.
    QTest::newRow("counter one above, cash moved otherwise")
        << true << "" << "" << int(Outcome::Unsettled) << QList<qint64>{7, 13, 102000} << "" << true
        << FiscalCheckOutcome::Unsettled
        << "Whether the fiscal check of payment No. 501 was issued cannot be told: the register's receipt counter "
           "moved on from 12 to 13 in session 7, but its cash went from 1000.00 to 1020.00, not by the check's "
           "150.00. Look at the register's receipt No. 13 of session 7."
        << QString();
    // The counter rose by just one, from 12 to 13, which fits the check but does not prove it.
    // With no cash to compare, the operator is pointed to that single receipt, No. 13.
    QTest::newRow("counter one above, cash not told")
        << true << "" << "" << int(Outcome::Unsettled) << QList<qint64>{7, 13, -1} << "" << true
        << FiscalCheckOutcome::Unsettled
        << "Whether the fiscal check of payment No. 501 was issued cannot be told: the register's receipt counter "
           "moved on from 12 to 13 in session 7, but the register's cash cannot show that this receipt is the "
           "check. Look at the register's receipt No. 13 of session 7."
        << QString();

    // A refund's return check is settled as a sale's, and told so.
    QTest::newRow("return issued") << false << "" << "" << int(Outcome::Issued) << QList<qint64>{7, 13, 850}
                                   << "" << true << FiscalCheckOutcome::Issued
                                   << "The return check of payment No. 501 was issued." << QString();
    // The text says that the return itself is not on the register and offers the button for the
    // return check. It has no condition about the gateway, unlike the text for a sale.
    QTest::newRow("return not issued") << false << "" << "" << int(Outcome::NotIssued) << moved << "" << true
                                       << FiscalCheckOutcome::NotIssued
                                       << "The return check of payment No. 501 was not issued: the return is not "
                                          "registered on the fiscal register. The return check stays due: open "
                                          "payment No. 501 in today's payments or in the notice above them and press "
                                          "\"Print the return check\"."
                                       << QString();
    // Holds back the next receipt as an unanswered sale does. The refusal is worded for the
    // receipt that was to print, while the check it waits for is named as a return check.
    QTest::newRow("return not told") << false << "" << "" << int(Outcome::NotTold) << moved << "" << true
                                     << FiscalCheckOutcome::Unknown << QString()
                                     << "The receipt was not printed: the fiscal register has not told whether the "
                                        "return check of payment No. 501 was issued.";

    // Nothing is told that was not stored, and nothing printed over it.
    QTest::newRow("settlement refused by the database")
        << true << "" << "" << int(Outcome::Issued) << QList<qint64>{7, 13, 1000} << "settlement" << true
        << FiscalCheckOutcome::Unknown << QString()
        << "The receipt was not printed: whether the fiscal check of payment No. 501 was issued could not be stored "
           "with the payment.";
    // If the list cannot be read, it is not known whether a check is waiting. The register is not
    // asked at all and the receipt is refused, although no device has failed.
    QTest::newRow("kept checks unreadable")
        << true << "" << "" << int(Outcome::Issued) << QList<qint64>{7, 13, 1000} << "list" << true
        << FiscalCheckOutcome::Unknown << QString()
        << "The receipt was not printed: the fiscal checks kept with their payments could not be read.";

    // Settled only by the register it went to.
    QTest::newRow("its register") << true << "0009876543" << "0009876543" << int(Outcome::NotIssued) << moved << ""
                                  << true << FiscalCheckOutcome::NotIssued << notIssued << QString();
    // The register in use cannot answer for a check of another one, so settleCheck is not sent.
    // The check stays Unknown, but the new receipt prints, since it does not move the other
    // register's counter.
    QTest::newRow("another register")
        << true << "0009876543" << "0001111111" << int(Outcome::NotIssued) << moved << "" << true
        << FiscalCheckOutcome::Unknown
        << "The fiscal check of payment No. 501 went to the fiscal register No. 0009876543, and the register in use "
           "now is No. 0001111111: whether it was issued is told once register No. 0009876543 answers again. Until "
           "then look at that register's receipts after No. 12 of session 7."
        << QString();
    // A register with an empty number counts as another one: the check is not settled on it, the
    // operator is told which register to wait for, and the slip goes ahead.
    QTest::newRow("a register without a number")
        << true << "0009876543" << "" << int(Outcome::NotIssued) << moved << "" << false
        << FiscalCheckOutcome::Unknown
        << "The fiscal check of payment No. 501 went to the fiscal register No. 0009876543, and the register in use "
           "now cannot tell its number: whether it was issued is told once register No. 0009876543 answers again. "
           "Until then look at that register's receipts after No. 12 of session 7."
        << QString();
    // Here the question about the number got no answer, so it may be the very register the check
    // went to. The receipt is held back, where an empty number let it through.
    QTest::newRow("a register that does not say which it is")
        << true << "0009876543" << "untold" << int(Outcome::NotIssued) << moved << "" << true
        << FiscalCheckOutcome::Unknown << QString() << untold;
}

void TestPrintService::unknownCheckSettledBeforeTheRegistersNextDocument()
{
    QFETCH(bool, sale);
    QFETCH(QString, keptOn);
    QFETCH(QString, registerNumber);
    QFETCH(int, outcome);
    QFETCH(QList<qint64>, shown);
    QFETCH(QString, refused);
    QFETCH(bool, fiscal);
    QFETCH(FiscalCheckOutcome::State, recorded);
    QFETCH(QString, told);
    QFETCH(QString, notPrinted);
    QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("DELETE FROM fiscalPayment WHERE ptId IN (501, 502)")));
    // Puts the check in place as a run that never learned its outcome would leave it: session 7,
    // last receipt 12, 150.00 to pay and 1000.00 in cash, all before the service is made.
    QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(501, operatorId, 7, 12, sale, 15000, 100000, keptOn)));
    auto device = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    device->settlement = DeviceCore::FiscalPrinterDevice::CheckOutcome(outcome);
    // The list holds 64-bit values for the sake of one column type; session and counter are
    // narrowed to int, the cash stays as it is.
    device->shown = {int(shown.at(0)), int(shown.at(1)), shown.at(2)};
    // "untold" is a word of this table and not a number the register could give. It is turned into
    // an empty number plus the flag on the next line, so that no answer and an empty answer remain
    // two cases.
    device->registerNumber = registerNumber == QLatin1String("untold") ? QString() : registerNumber;
    device->numberUntold = registerNumber == QLatin1String("untold");
    // Settling changes the kept row, so a trigger on UPDATE refuses just that and leaves the
    // reading of the list in order.
    if (refused == QLatin1String("settlement"))
        QVERIFY(m_files.exec(QStringLiteral("base"),
                             QStringLiteral("CREATE TRIGGER refuse_settlement BEFORE UPDATE ON fiscalOutcome "
                                            "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")));
    // With the table renamed, reading the kept checks fails. The row itself is preserved under the
    // other name and is there again for the checks below.
    if (refused == QLatin1String("list"))
        QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("ALTER TABLE fiscalOutcome RENAME TO kept")));
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);
    QSignalSpy settlements(&service, &PrintService::fiscalCheckSettled);

    PrintablePaymentReceipt receipt = saleReceipt(502);
    receipt.isFiscal = fiscal;
    service.printReceipt(receipt);
    // Both obstacles are taken away before anything is compared. If the table stayed renamed, init
    // could not empty it, and every later test would fail there.
    if (refused == QLatin1String("settlement"))
        QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("DROP TRIGGER refuse_settlement")));
    if (refused == QLatin1String("list"))
        QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("ALTER TABLE kept RENAME TO fiscalOutcome")));

    // Settled by the register it went to only; until then, nothing that would
    // move the counter reaches that register.
    const bool itsRegister = keptOn.isEmpty() || keptOn == registerNumber;
    // Two things keep settleCheck from being sent: a check that belongs to another register, and a
    // list that could not be read. A refused settlement still counts as asked, since the database
    // says no only after the register has answered.
    const bool asked = itsRegister && refused != QLatin1String("list");
    QCOMPARE(device->calls.mid(0, asked ? 2 : 1),
             asked ? (QStringList{QStringLiteral("queryPrinterState"), QStringLiteral("settleCheck 7 12")})
                   : QStringList{QStringLiteral("queryPrinterState")});
    const QString firstStep = fiscal ? QStringLiteral("openCheck sale") : QStringLiteral("printString ") + receiptText;
    // value() gives an empty string past the end of the list. For a refused receipt this expects
    // nothing after the query and the settlement; otherwise the first step of the new receipt must
    // stand there.
    QCOMPARE(device->calls.value(asked ? 2 : 1), notPrinted.isEmpty() ? firstStep : QString());
    QStringList toldTexts;
    for (const QList<QVariant>& emission : qAsConst(settlements))
        toldTexts << emission.first().toString();
    QCOMPARE(toldTexts, told.isEmpty() ? QStringList() : QStringList{told});
    QStringList reported;
    for (const QList<QVariant>& emission : qAsConst(reports))
        reported << emission.first().toString();
    QCOMPARE(reported, notPrinted.isEmpty() ? QStringList() : QStringList{notPrinted});
    QList<FiscalCheckOutcome> unknown;
    QVERIFY(m_db->unknownFiscalChecks(unknown));
    // A check settled in any way leaves the list of unknown ones, including one whose question was
    // passed to the operator.
    QCOMPARE(unknown.size(), recorded == FiscalCheckOutcome::Unknown ? 1 : 0);
    // Reads the table directly and compares the enum's key, so the state is checked as stored and
    // not only as the worker reports it.
    QCOMPARE(m_files.value(QStringLiteral("base"), QStringLiteral("SELECT state FROM fiscalOutcome WHERE ptId=501")),
             EnumKeys::key(recorded));
    int session = 0;
    int document = 0;
    // Only an issued sale gains a fiscal record through its settlement. Its document number is 13,
    // the receipt that follows the kept counter 12. An issued return is settled as well but stores
    // none.
    const bool recordStored = sale && recorded == FiscalCheckOutcome::Issued;
    QCOMPARE(fiscalRecord(501, &session, &document), recordStored);
    QCOMPARE(document, recordStored ? 13 : 0);

    // A check of another register is told once, not at every receipt.
    if (!itsRegister && !device->numberUntold) {
        // Printed again by the same service, while the check is still Unknown. The number of
        // settlement signals must remain 1.
        service.printReceipt(receipt);
        QCOMPARE(settlements.count(), 1);
    }
}

void TestPrintService::oneDocumentAtATime_data()
{
    // What is asked while the register closes payment 901's check: a slip,
    // another payment's fiscal receipt, or the settlement of the kept checks.
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("refused");

    const QStringList busy{QStringLiteral("The receipt was not printed: the fiscal register is printing another "
                                          "document; print this one again once it is done.")};
    QTest::newRow("a slip") << "slip" << busy;
    QTest::newRow("a fiscal receipt") << "fiscal" << busy;
    // A settlement asked for while the register is busy is passed over without a report, as no
    // receipt has been refused.
    QTest::newRow("a settlement") << "settlement" << QStringList();
}

// The windows stay live while the register answers: whatever they ask for
// meanwhile waits, and the check being closed is printing, not unknown.
void TestPrintService::oneDocumentAtATime()
{
    QFETCH(QString, asked);
    QFETCH(QStringList, refused);
    QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("DELETE FROM fiscalPayment WHERE ptId IN (901, 902)")));
    // An earlier run's check, settled before the sale.
    QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(900, operatorId, 7, 11)));
    auto fiscal = installDefaultPrinter<LateClosingFiscal>(QStringLiteral("Register"));
    // The earlier check of payment 900 gets a clear answer, so it does not hold back the sale that
    // is to be interrupted.
    fiscal->settlement = DeviceCore::FiscalPrinterDevice::CheckOutcome::NotIssued;
    fiscal->shown = {7, 12, -1};
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);
    // What a receipt due with its payment is recorded printed by.
    QSignalSpy printed(&service, &PrintService::receiptPrinted);
    QStringList sentMeanwhile;
    QStringList reportedMeanwhile;
    // Starts from a value other than the expected one, as do openMeanwhile with -1 and
    // busyMeanwhile with None. If the callback never ran, the comparisons at the end would fail.
    FiscalCheckOutcome::State toldMeanwhile = FiscalCheckOutcome::NoRecord;
    int openMeanwhile = -1;
    // What the details of any payment read: nothing is offered to print.
    PaymentRepository repository(m_db.data(), service.fiscalChecks(), service.printing());
    // Read through a repository that was given the service's own printing state, which is how a
    // payment's details learn that a document is under way.
    BusyPrinter busyMeanwhile = BusyPrinter::None;
    // Called by the register during its close, so it runs inside printReceipt for payment 901 and
    // re-enters the same service. It only collects values: a failed QCOMPARE in here would return
    // from the lambda and let the test run on. It captures locals by reference and must not be
    // called after they are gone.
    fiscal->whileClosing = [&] {
        busyMeanwhile = repository.paymentDetails(902, operatorId).busyPrinter;
        // Taken just before the second request, so that the calls cut out below are those caused
        // by it and not the ones of the sale under way.
        const int sentBefore = fiscal->calls.size();
        PrintablePaymentReceipt second = saleReceipt(902);
        second.isFiscal = asked == QLatin1String("fiscal");
        if (asked == QLatin1String("settlement"))
            service.settleFiscalChecks();
        else
            service.printReceipt(second);
        sentMeanwhile = fiscal->calls.mid(sentBefore);
        for (const QList<QVariant>& emission : qAsConst(reports))
            reportedMeanwhile << emission.first().toString();
        // What the payment's details and the notice above today's list read.
        toldMeanwhile = service.fiscalChecks()->asItStands(m_db->fiscalCheckOutcome(901, operatorId)).state;
        // The check being closed has a kept row by now. It must not be counted as an open matter,
        // or the operator would be warned about every sale while it prints.
        openMeanwhile = PaymentRepository(m_db.data(), service.fiscalChecks()).openMatters().fiscalChecks.size();
    };

    service.printReceipt(saleReceipt(901));

    // Nothing may reach the register between the start and the end of the close, whichever of the
    // three things was asked.
    QCOMPARE(sentMeanwhile, QStringList());
    QCOMPARE(reportedMeanwhile, refused);
    QCOMPARE(busyMeanwhile, BusyPrinter::FiscalRegister);
    // The busy mark has to go once the sale is over; otherwise payments could no longer be printed
    // from their details.
    QCOMPARE(repository.paymentDetails(902, operatorId).busyPrinter, BusyPrinter::None);
    QCOMPARE(toldMeanwhile, FiscalCheckOutcome::UnderWay);
    QCOMPARE(openMeanwhile, 0);
    // The earlier check was settled before the sale, and only it.
    QCOMPARE(fiscal->calls.filter(QStringLiteral("settleCheck")), QStringList{QStringLiteral("settleCheck 7 11")});
    // The refused request left the sale alone: its close is the last call, with no cancel and no
    // second document after it.
    QCOMPARE(fiscal->calls.last(), QStringLiteral("closeCheck"));
    QCOMPARE(reports.count(), refused.size());
    // Only payment 901 is announced as printed. The refused receipt of 902 must not be, or it
    // would no longer count as due.
    QCOMPARE(printed.count(), 1);
    QCOMPARE(printed.first().first().value<PrintablePaymentReceipt>().paymentId, qint64(901));
    int document = 0;
    QVERIFY(fiscalRecord(901, nullptr, &document));
    QCOMPARE(document, 13);
    QCOMPARE(m_db->fiscalCheckOutcome(901, operatorId).state, FiscalCheckOutcome::NoRecord);
    QVERIFY(!fiscalRecord(902));

    // Once the close is over, the register prints again.
    fiscal->whileClosing = nullptr;
    // The same service and register take the receipt they refused before, which shows that the
    // refusal leaves no lasting lock. The number of reports does not grow.
    service.printReceipt(saleReceipt(902));
    QVERIFY(fiscalRecord(902));
    QCOMPARE(reports.count(), refused.size());
}

// The register gets amounts with two decimals: 150.5 is filled up to 150.50 and 19.999 is rounded
// to 20.00. Text that is no number is passed on as it stands.
void TestPrintService::amountsReachRegisterInCents_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("registered");

    QTest::newRow("two decimals") << "19.99" << "19.99";
    QTest::newRow("rounded up") << "19.999" << "20.00";
    QTest::newRow("one decimal") << "150.5" << "150.50";
    QTest::newRow("not a number") << "n/a" << "n/a";
}

void TestPrintService::amountsReachRegisterInCents()
{
    QFETCH(QString, amount);
    QFETCH(QString, registered);

    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    PrintService service;
    // Without a payment number nothing is stored, so the rows can use the same receipt again and
    // again.
    PrintablePaymentReceipt receipt = saleReceipt(0);
    receipt.amount = amount;
    service.printReceipt(receipt);

    // Registration and payment must carry the same converted amount. If only one of them were
    // rounded, the sum paid would differ from the sum registered.
    QVERIFY(fiscal->calls.contains(QStringLiteral("registration City water %1 1").arg(registered)));
    QVERIFY(fiscal->calls.contains(QStringLiteral("payment %1").arg(registered)));
}

// A check is opened only for a fiscal receipt on a fiscal register. These are the three other
// combinations, and they all lead to the same plain printing.
void TestPrintService::printedAsText_data()
{
    QTest::addColumn<bool>("fiscalRegister");
    QTest::addColumn<bool>("fiscalReceipt");

    QTest::newRow("non-fiscal receipt on a register") << true << false;
    QTest::newRow("fiscal receipt on a plain printer") << false << true;
    QTest::newRow("non-fiscal receipt on a plain printer") << false << false;
}

void TestPrintService::printedAsText()
{
    QFETCH(bool, fiscalRegister);
    QFETCH(bool, fiscalReceipt);

    // Two pointers, as the devices are of different types; only the one the row asks for is set,
    // and the flag decides which may be used below.
    QSharedPointer<RecordingPrinter> plain;
    QSharedPointer<RecordingFiscal> fiscal;
    if (fiscalRegister)
        fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    else
        plain = installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    m_log->clear();
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    PrintablePaymentReceipt receipt = saleReceipt(301);
    receipt.isFiscal = fiscalReceipt;
    service.printReceipt(receipt);

    const QStringList calls = fiscalRegister ? fiscal->calls : plain->calls;
    // Plain printing ends with a feed and a cut, which the fiscal sale does not send. On the
    // register no check is opened and so no numbers are stored.
    QCOMPARE(calls, (QStringList{QStringLiteral("queryPrinterState"), QStringLiteral("printString ") + receiptText,
                                 QStringLiteral("feed"), QStringLiteral("cut")}));
    QVERIFY(!fiscalRecord(301));
    QVERIFY(m_log->lines().isEmpty());
    QCOMPARE(reports.count(), 0);
}

void TestPrintService::failedTextPrintReported()
{
    auto plain = installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    plain->failing = {QStringLiteral("printString")};
    m_log->clear();
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(saleReceipt(302));

    // After a failed text neither feed nor cut is sent, unlike the fiscal path, where a failed
    // text is followed by a cancel.
    QCOMPARE(plain->calls, (QStringList{QStringLiteral("queryPrinterState"), QStringLiteral("printString ") + receiptText}));
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT), logged(QStringList{QStringLiteral("printer->print error")}));
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().first().toString(), notPrinted.arg(QStringLiteral("printer error")));
}

// The feed and the cut share one log line, but the report gives the device's own reason. An error
// with no sentence of its own, such as the one of the cutter, is told as "printer error".
void TestPrintService::refusedFeedOrCutReported_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("report");
    QTest::newRow("feed, paper out") << "feed" << int(DeviceCore::PrinterDevice::NoPaperError)
                                     << "the printer is out of paper";
    QTest::newRow("cut, paper out") << "cut" << int(DeviceCore::PrinterDevice::NoPaperError)
                                    << "the printer is out of paper";
    QTest::newRow("cut, no answer") << "cut" << int(DeviceCore::PrinterDevice::ConnectionError) << notAnswering;
    QTest::newRow("feed, cover open") << "feed" << int(DeviceCore::PrinterDevice::CoverOpenError)
                                      << "the printer's cover is open";
    QTest::newRow("cut, off line") << "cut" << int(DeviceCore::PrinterDevice::OffLineError)
                                   << "the printer is off line";
    QTest::newRow("feed, cutter") << "feed" << int(DeviceCore::PrinterDevice::CutterError) << "printer error";
}

void TestPrintService::refusedFeedOrCutReported()
{
    QFETCH(QString, refused);
    QFETCH(int, failure);
    QFETCH(QString, report);
    auto plain = installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    plain->failing = {refused};
    plain->failure = DeviceCore::PrinterDevice::PrinterError(failure);
    m_log->clear();
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(saleReceipt(303));

    // The cut is sent even when the feed was refused, so the calls are the same in every row. The
    // receipt is reported although its text went through, because it may not have left the
    // printer.
    QCOMPARE(plain->calls, (QStringList{QStringLiteral("queryPrinterState"), QStringLiteral("printString ") + receiptText,
                                        QStringLiteral("feed"), QStringLiteral("cut")}));
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT),
             logged(QStringList{QStringLiteral("printer->feed or cut error")}));
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().first().toString(), notPrinted.arg(report));
}

void TestPrintService::silentPrinterStopsAtOnce_data()
{
    QTest::addColumn<bool>("fiscal");
    QTest::newRow("fiscal register") << true;
    QTest::newRow("plain printer") << false;
}

void TestPrintService::silentPrinterStopsAtOnce()
{
    QFETCH(bool, fiscal);
    QSharedPointer<RecordingPrinter> plain;
    QSharedPointer<RecordingFiscal> fiscalRegister;
    if (fiscal)
        fiscalRegister = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    else
        plain = installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    // The state is a set of flags, here with the single flag for a missing connection. The log
    // names the flag, while the operator reads a sentence.
    const DeviceCore::PrinterDevice::PrinterStates silent = DeviceCore::PrinterDevice::ConnectionNoState;
    if (fiscal)
        fiscalRegister->state = silent;
    else
        plain->state = silent;
    m_log->clear();
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(saleReceipt(304));

    // The state query is the only call. For the register this means that no check is opened which
    // would need a cancel that the silent device could not carry out.
    QCOMPARE(fiscal ? fiscalRegister->calls : plain->calls, QStringList{QStringLiteral("queryPrinterState")});
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT),
             logged(QStringList{QStringLiteral("printer does not print: ConnectionNoState")}));
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().first().toString(), notPrinted.arg(notAnswering));
    QVERIFY(!fiscalRecord(304));
}

void TestPrintService::notPrintedToldAsDueWithItsButton_data()
{
    // What goes to print: a payment's receipt, a refund's return check, a
    // copy of a receipt, a pay-out's cash-out order.
    QTest::addColumn<QString>("paper");
    // Whether a receipt printer is set up; it does not answer.
    QTest::addColumn<bool>("printer");
    QTest::addColumn<QStringList>("told");

    const QString dueReceipt = QStringLiteral(
        "The receipt stays due: open payment No. 304 in today's payments or in the notice above them and press "
        "\"Print the receipt\"; the button is there once the gateway has made the payment.");
    // The sentence on the failure and the one on what to do next arrive as one report, joined by a
    // space.
    QTest::newRow("receipt, printer silent")
        << "receipt" << true << QStringList{notPrinted.arg(notAnswering) + QLatin1Char(' ') + dueReceipt};
    QTest::newRow("receipt, no receipt printer")
        << "receipt" << false
        << QStringList{notPrinted.arg(QStringLiteral("no receipt printer is set up")) + QLatin1Char(' ') + dueReceipt};
    QTest::newRow("return check, printer silent")
        << "return" << true
        << QStringList{returnNotPrinted.arg(notAnswering)
                       + QStringLiteral(" The return check stays due: open payment No. 304 in today's payments or in "
                                        "the notice above them and press \"Print the return check\".")};
    // A copy is not kept due: nothing is promised of it.
    QTest::newRow("copy, printer silent") << "copy" << true << QStringList{notPrinted.arg(notAnswering)};
    // The order gives two reports: first that it was not printed, then that this is recorded and
    // what remains to be done. Their order is compared too.
    QTest::newRow("cash-out order, no system printer")
        << "order" << false
        << QStringList{QStringLiteral("The cash-out order was not printed: no system printer."),
                       QStringLiteral("The cash-out order of pay-out 304 is recorded as not printed. The cash-out "
                                      "order stays due: open pay-out No. 304 in today's payments or in the notice "
                                      "above them, press \"Print the cash-out order\" and have the recipient sign "
                                      "it.")};
}

void TestPrintService::notPrintedToldAsDueWithItsButton()
{
    QFETCH(QString, paper);
    QFETCH(bool, printer);
    QFETCH(QStringList, told);
    // Uses the pointer that the installation returns to set the state at once. In rows without a
    // printer nothing is installed, and cleanup has made sure that none is left over.
    if (printer)
        installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"))->state =
            DeviceCore::PrinterDevice::ConnectionNoState;
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    PrintablePaymentReceipt receipt = saleReceipt(304);
    // Not fiscal, so the plain path is taken and the texts differ only by the kind of paper.
    receipt.isFiscal = false;
    receipt.isDueReceipt = paper != QLatin1String("copy");
    receipt.isSale = paper != QLatin1String("return");
    // An order is a document for the system printer, so it does not go to the receipt printer and
    // fails for want of a system one.
    if (paper == QLatin1String("order")) {
        receipt.toDevice = false;
        receipt.isDocument = true;
        receipt.isCashOutOrder = true;
    }
    service.printReceipt(receipt);

    QStringList reported;
    for (const QList<QVariant>& report : qAsConst(reports))
        reported << report.first().toString();
    QCOMPARE(reported, told);
}

void TestPrintService::paperLowStillPrints()
{
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    // Connected and low on paper together. Paper running low only gives a warning in the log,
    // whereas the flag for its end, in the next test, stops the printing.
    fiscal->state = DeviceCore::PrinterDevice::ConnectionYesState | DeviceCore::PrinterDevice::PaperLessState;
    fiscal->documentNumber = 501;
    m_log->clear();
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(saleReceipt(401));

    QVERIFY(fiscal->calls.contains(QStringLiteral("closeCheck")));
    QVERIFY(fiscalRecord(401));
    QCOMPARE(m_log->messages(Log4Qt::Level::WARN_INT), logged(QStringList{QStringLiteral("fiscalPrinter paper less")}));
    QCOMPARE(reports.count(), 0);
}

void TestPrintService::paperOutPrintsNothing()
{
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    // The printer answers, so the connection flag alone would allow printing; the end of the paper
    // has to be checked as well.
    fiscal->state = DeviceCore::PrinterDevice::ConnectionYesState | DeviceCore::PrinterDevice::PaperEndState;
    m_log->clear();
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(saleReceipt(402));

    QCOMPARE(fiscal->calls, QStringList{QStringLiteral("queryPrinterState")});
    QVERIFY(!fiscalRecord(402));
    // When several flags are set, the log joins their names with "|", so the cause can be read
    // beside the state of the connection.
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT),
             logged(QStringList{QStringLiteral("printer does not print: ConnectionYesState|PaperEndState")}));
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().first().toString(), notPrinted.arg(QStringLiteral("the printer is out of paper")));
}

// Both values that stand for "no payment" are tried: 0 and a negative number.
void TestPrintService::noFiscalRecordWithoutPaymentId_data()
{
    QTest::addColumn<qint64>("paymentId");

    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-1);
}

void TestPrintService::noFiscalRecordWithoutPaymentId()
{
    QFETCH(qint64, paymentId);

    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    fiscal->documentNumber = 77;
    PrintService service;
    service.printReceipt(saleReceipt(paymentId));

    // The check goes through in the usual order, numbers read and check closed. The missing
    // payment number affects only the storing, as there is nothing to store the numbers with.
    QVERIFY(fiscal->calls.contains(QStringLiteral("getCheckInfo")));
    QVERIFY(fiscal->calls.contains(QStringLiteral("closeCheck")));
    QVERIFY(!fiscalRecord(paymentId));
}

// Only "1" sends the receipt to the system printer when no receipt printer is set up. A missing
// value, "0" and a word such as "yes" all count as off.
void TestPrintService::deviceReceiptWithoutDefaultPrinter_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("toSystemPrinter");

    QTest::newRow("not set") << QString() << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("not a number") << "yes" << false;
    QTest::newRow("one") << "1" << true;
}

void TestPrintService::deviceReceiptWithoutDefaultPrinter()
{
    QFETCH(QString, setting);
    QFETCH(bool, toSystemPrinter);

    // Put in before the service is made, so the value is there whenever the service reads it.
    m_settings->values.insert(SettingKey::PrintWithoutReceiptPrinter, setting);
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(saleReceipt(808));

    // There is no system printer either: the receipt that was to go there is
    // reported; one that had nowhere to go is reported as well, with its number.
    QCOMPARE(reports.count(), 1);
    // Both ways end in one report, but with different reasons: with the setting on, the system
    // printer is looked for and not found; with it off, the receipt has nowhere to go and the log
    // names the payment.
    if (toSystemPrinter) {
        QCOMPARE(reports.first().first().toString(), notPrinted.arg(QStringLiteral("no system printer")));
        QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT), logged(QStringList{QStringLiteral("systemPrinter not found")}));
    } else {
        QCOMPARE(reports.first().first().toString(), notPrinted.arg(QStringLiteral("no receipt printer is set up")));
        QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT),
                 logged(QStringList{QStringLiteral("Receipt of payment 808 not printed: no receipt printer")}));
    }
}

void TestPrintService::receiptNotForDeviceIgnoresDefaultPrinter()
{
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    m_settings->values.insert(SettingKey::PrintWithoutReceiptPrinter, QStringLiteral("0"));
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    PrintablePaymentReceipt receipt = saleReceipt(601);
    // The register is installed and ready, yet a receipt not meant for the device must not reach
    // it, not even with a state query. With the setting at "0" it has no other way out and is
    // reported.
    receipt.toDevice = false;
    service.printReceipt(receipt);

    QVERIFY(fiscal->calls.isEmpty());
    QVERIFY(!fiscalRecord(601));
    QCOMPARE(reports.count(), 1);
}

void TestPrintService::documentNeedsSystemPrinter()
{
    PrintService service;
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    PrintablePaymentReceipt receipt = saleReceipt(0);
    receipt.toDevice = false;
    receipt.isDocument = true;
    receipt.text = QStringLiteral("<html><body>Refund</body></html>");
    service.printReceipt(receipt);

    // The fixture's home folder must hold no "documents" folder afterwards: a document that cannot
    // be printed leaves no file behind.
    QVERIFY(!QFileInfo::exists(QDir(m_files.home()).filePath(QStringLiteral("documents"))));
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().first().toString(), notPrinted.arg(QStringLiteral("no system printer")));
}

// A plain printer gives the same 0 as no printer at all; only a fiscal register gives more, 1 or,
// when it is an online one, 2.
void TestPrintService::defaultPrinterKind_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("kind");

    QTest::newRow("none") << "none" << 0;
    QTest::newRow("plain printer") << "plain" << 0;
    QTest::newRow("fiscal register") << "fiscal" << 1;
    QTest::newRow("online fiscal register") << "online" << 2;
}

void TestPrintService::defaultPrinterKind()
{
    QFETCH(QString, printer);
    QFETCH(int, kind);

    // The two kinds of register differ by the online flag alone, which is set on the device just
    // installed. For "none" neither branch runs and the manager keeps its null printer.
    if (printer == QLatin1String("plain"))
        installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    else if (printer != QLatin1String("none"))
        installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"))->online = printer == QLatin1String("online");

    QCOMPARE(PrintService().defaultPrinterKind(), kind);
}

// A receipt counts as come out only after its last step: the close for a fiscal check, the cut for
// plain paper. Printed text with a refused cut is not announced.
void TestPrintService::receiptThatCameOutIsAnnounced_data()
{
    QTest::addColumn<bool>("fiscal");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("cameOut");

    QTest::newRow("fiscal check closed") << true << QString() << true;
    QTest::newRow("fiscal close refused") << true << "closeCheck" << false;
    QTest::newRow("printed, fed and cut") << false << QString() << true;
    QTest::newRow("printed, cut refused") << false << "cut" << false;
}

void TestPrintService::receiptThatCameOutIsAnnounced()
{
    QFETCH(bool, fiscal);
    QFETCH(QString, refused);
    QFETCH(bool, cameOut);
    // The two branches give pointers of different types, so the first is cast to the common base
    // for the conditional to compile. The casts below go back to the real type and have to follow
    // the same flag.
    QSharedPointer<DeviceCore::PrinterDevice> printer =
        fiscal ? installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register")).staticCast<DeviceCore::PrinterDevice>()
               : installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    if (fiscal)
        printer.staticCast<RecordingFiscal>()->failing = {refused};
    else
        printer.staticCast<RecordingPrinter>()->failing = {refused};
    PrintService service;
    QSignalSpy printed(&service, &PrintService::receiptPrinted);

    PrintablePaymentReceipt receipt = saleReceipt(404);
    receipt.isDueReceipt = true;
    service.printReceipt(receipt);

    // The signal is checked in both directions, since a receipt announced by mistake would be
    // taken as printed and no longer offered.
    QCOMPARE(printed.count(), cameOut ? 1 : 0);
    if (cameOut) {
        // The signal carries the receipt itself, with its payment number and its due mark, so a
        // receiver can tell which payment's receipt came out without asking the service.
        const auto announced = printed.first().first().value<PrintablePaymentReceipt>();
        QCOMPARE(announced.paymentId, qint64(404));
        QVERIFY(announced.isDueReceipt);
    }
}

// Supplies main() with an application object and runs the slots. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPrintService)

#include "tst_printservice.moc"
