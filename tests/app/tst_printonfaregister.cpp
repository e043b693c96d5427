#include "operationflowmanager.h"
#include "paymentrepository.h"
#include "paymentservice.h"
#include "printservice.h"
#include "providerrepository.h"
#include "serialprintersetup.h"
#include "servicesetup.h"

#include <dbworker/dbfixture.h>
#include <dbworker/sqlitewrk.h>
#include <support/forgottenrun.h>
#include <support/lateanswer.h>
#include <support/ptypair.h>
#include <support/recordingserialport.h>
#include <support/simulatedkitregister.h>

#include <common/enumkeys.h>
#include <common/instanceholder.h>
#include <devicecore/fiscalprinterdevice.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtEndian>
#include <QtTest>

using Kit = SimulatedKitRegister;

namespace {

enum Command : quint8 {
    GetStatus = 0x01,
    FiscalStorage = 0x08,
    Cancel = 0x10,
    SessionInfo = 0x20,
    OpenSession = 0x22,
    BeginCheck = 0x23,
    CloseCheck = 0x24,
    BeginCloseSession = 0x29,
    CloseSession = 0x2A,
    CheckPosition = 0x2B,
    AgentData = 0x2C,
    PaymentData = 0x2D,
    Cut = 0x62,
    AddToBuffer = 0x64,
    PrintBuffer = 0x65,
    TotalSumm = 0xB0
};

const int operatorId = 5;
const qint64 paymentId = 77;
// The customer's before.
const qint64 earlierPaymentId = 76;
// The next customer's.
const qint64 nextPaymentId = 78;
// A payment stored in the base, its receipt or return check due.
const qint64 duePaymentId = 90;

const QString receiptText = QStringLiteral("City water\nAccount: 123456\nTotal: 19.99");
const QString notAnswering =
    QStringLiteral("The receipt was not printed: the printer does not answer: it is switched off or unplugged.");
// Payment 77's check not issued: its receipt is owed again.
const QString notIssued77 = QStringLiteral(
    "The fiscal check of payment No. 77 was not issued. The receipt stays due: open payment No. 77 in today's "
    "payments or in the notice above them and press \"Print the receipt\"; the button is there once the gateway "
    "has made the payment.");
const QList<QByteArray> receiptLines{"City water", "Account: 123456", "Total: 19.99"};
// The receipt printed as a slip, then fed.
const QList<QList<QByteArray>> slipPrintouts{receiptLines, {"  "}};

PrintablePaymentReceipt fiscalReceipt(bool isSale, const QString& amount, qint64 payment = paymentId)
{
    PrintablePaymentReceipt receipt;
    receipt.providerName = QStringLiteral("City water");
    receipt.amount = amount;
    receipt.text = receiptText;
    receipt.isFiscal = true;
    receipt.toDevice = true;
    receipt.isSale = isSale;
    receipt.customerPhoneOrEmail = QStringLiteral("+79161234567");
    receipt.paymentId = payment;
    receipt.userId = operatorId;
    return receipt;
}

// Payment 1's receipt as a slip, no fiscal check.
PrintablePaymentReceipt slipOfPaymentOne()
{
    PrintablePaymentReceipt slip = fiscalReceipt(true, QStringLiteral("4.35"), 1);
    slip.isFiscal = false;
    slip.text = QStringLiteral("Payment No. 1\nAccepted: 4.35\nThank you");
    return slip;
}

// The program stops dead where the test says: nothing after it runs.
struct Killed
{
};

// The program's database worker on the test's files, listing the fiscal
// records the print service stores (payment, operator, session and
// document), and refusing them, the settlements of unknown checks or the
// list of them when told. It notes what the register had been sent when a
// check was kept before its close, and has the program killed as a check is
// kept as its print begins ("begin") or before its close ("keep"), once it
// is stored, or as a closed one is about to be recorded ("record"). What the
// test does in the close (inClose) runs as the program's next event once a
// check is kept before its close: in the wait for the close's answer; what
// it does as the print begins (inBegin), once a check is kept as its print
// begins: in the wait for the register's next answer.
class FiscalRecords : public SQLiteWrk
{
public:
    QList<QList<qint64>> stored;
    bool accepts = true;
    // Whether it keeps a check as its print begins, and before its close.
    bool keepsBegun = true;
    bool keepsUnknown = true;
    bool settles = true;
    bool listsUnknown = true;
    QString killedAt;
    const SimulatedKitRegister* line = nullptr;
    QList<quint8> sentWhenKept;
    std::function<void()> inClose;
    std::function<void()> inBegin;

    bool addFiscalPayment(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber) override
    {
        if (!accepts)
            return false;
        stored.append({ptId, userId, sessionNumber, documentNumber});
        return SQLiteWrk::addFiscalPayment(ptId, userId, sessionNumber, documentNumber);
    }
    bool keepFiscalCheck(const FiscalCheckOutcome& check) override
    {
        // Kept as its print begins, the register's counter is not known yet.
        const bool beforeClose = check.lastReceipt >= 0;
        if (!(beforeClose ? keepsUnknown : keepsBegun))
            return false;
        if (!beforeClose) {
            const bool kept = SQLiteWrk::keepFiscalCheck(check);
            if (inBegin)
                QMetaObject::invokeMethod(QCoreApplication::instance(), inBegin, Qt::QueuedConnection);
            if (killedAt == QLatin1String("begin"))
                throw Killed();
            return kept;
        }
        sentWhenKept = line ? line->commands() : QList<quint8>();
        const bool kept = SQLiteWrk::keepFiscalCheck(check);
        if (inClose && check.state == FiscalCheckOutcome::UnderWay)
            QMetaObject::invokeMethod(QCoreApplication::instance(), inClose, Qt::QueuedConnection);
        if (killedAt == QLatin1String("keep"))
            throw Killed();
        return kept;
    }
    bool unknownFiscalChecks(QList<FiscalCheckOutcome>& checks) override
    {
        checks.clear();
        return listsUnknown && SQLiteWrk::unknownFiscalChecks(checks);
    }
    bool settleFiscalCheck(const FiscalCheckOutcome& outcome) override
    {
        return settles && SQLiteWrk::settleFiscalCheck(outcome);
    }
    QList<FiscalCheckOutcome> unknown()
    {
        QList<FiscalCheckOutcome> checks;
        SQLiteWrk::unknownFiscalChecks(checks);
        return checks;
    }
    bool recordClosedFiscalCheck(qlonglong ptId, qint32 userId, qint32 sessionNumber,
                                 qint32 documentNumber) override
    {
        if (killedAt == QLatin1String("record"))
            throw Killed();
        return SQLiteWrk::recordClosedFiscalCheck(ptId, userId, sessionNumber, documentNumber);
    }
};

// A fault the answer to a command meets; faults of one command meet its
// requests in turn.
struct FaultAt
{
    quint8 command;
    Kit::Fault fault;
};

// The frame of the close's answer of the register's last receipt, as the
// register stands after it.
QByteArray lastCloseAnswer(const SimulatedKitRegister::State& afterClose)
{
    QByteArray data(10, '\0');
    qToLittleEndian<quint16>(quint16(afterClose.sessionNumber), data.data());
    qToLittleEndian<quint32>(quint32(afterClose.documentNumber), data.data() + 2);
    qToLittleEndian<quint32>(afterClose.fiscalSign, data.data() + 6);
    return SimulatedKitRegister::frame(0, data);
}

// The lines of the driver's log that tell a frame answered nothing.
QStringList droppedLines(const QSignalSpy& log)
{
    QStringList dropped;
    for (const QList<QVariant>& line : log) {
        if (line.first().toString().startsWith(QLatin1String("Dropped")))
            dropped << line.first().toString();
    }
    return dropped;
}

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

Q_DECLARE_METATYPE(QList<FaultAt>)

// Receipts printed by the print service on the program's own Terminal-FA
// plug-in, loaded by the devices manager on a serial port at a pseudo-terminal
// where a simulated register answers.
class PrintOnFaRegisterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sale();
    void saleReturn();
    void paperOutPrintsNothing();
    void closeAnswerAstrayReceiptStands_data();
    void closeAnswerAstrayReceiptStands();
    void refusedCloseStoresNoRecord();
    void faultAtStep_data();
    void faultAtStep();
    void issuedButNotRecordedIsTold_data();
    void issuedButNotRecordedIsTold();
    void failedNoticeStaysOutOfNextReceipt();
    void failedTextLineCancelsCheck();
    void silentRegisterStopsAtFirstTimeOut();
    void unknownCheckSettledAtNextAnswer_data();
    void unknownCheckSettledAtNextAnswer();
    void untoldCheckHoldsReceiptBack();
    void documentsAfterLostReceipt_data();
    void documentsAfterLostReceipt();
    void slipIntoOpenDocumentToldSo();
    void killedSaleSettledAtStartUp_data();
    void killedSaleSettledAtStartUp();
    void closeNotKeptIsNotSent_data();
    void closeNotKeptIsNotSent();
    void slipAskedDuringTheCloseWaits();
    void dueReceiptPrintingFromItsFirstStep();
    void roadsOfAKeptCheck_data();
    void roadsOfAKeptCheck();
    void linesOfAnEarlierSlipNeverPrinted_data();
    void linesOfAnEarlierSlipNeverPrinted();
    void slipPrintsWhateverTheSession_data();
    void slipPrintsWhateverTheSession();
    void emptyingStepFails_data();
    void emptyingStepFails();
    void failedZReportThenLostClose_data();
    void failedZReportThenLostClose();
    void registerExchangedBeforeStartUpSettlement();
    void closeAnsweredAfterLaterRequests_data();
    void closeAnsweredAfterLaterRequests();
    void closeAnsweredTwice_data();
    void closeAnsweredTwice();
    void closeAnsweredLateAcrossRestart_data();
    void closeAnsweredLateAcrossRestart();
    void lateCashAnswerMeetsRefusedClose_data();
    void lateCashAnswerMeetsRefusedClose();
    void documentAfterOneLostAnswer_data();
    void documentAfterOneLostAnswer();
    void refusedCloseSaidTwice_data();
    void refusedCloseSaidTwice();
    void dueReceiptOfAnEarlierRunLogsNoPayer();
    void lateCounterAnswerAloneInNextStorageRead();
    void storageAnswerInDoubtKeepsSlipLinesOut();
    void documentsAfterOneLateAnswer_data();
    void documentsAfterOneLateAnswer();

private:
    QList<quint8> sent() const { return m_register->commands(); }
    // What went to the register from the receipt's own opening on.
    QList<quint8> sentSinceOpening() const { return sent().mid(sent().lastIndexOf(BeginCheck)); }
    void setAnswerWait(int msecs);
    // The register's status read last is out of date: the next one asks it.
    void aSecondLater();
    // Time enough passes for every answer the register still owed to have
    // come: the driver waits for none of them any more.
    void lateAnswersOver();
    // The program starts again: the register's driver knows nothing of what
    // it did before.
    void restartRegister();
    // A sale (or the return) of payment 77 whose close the register does not
    // confirm.
    void leaveCheckUnknown(const QString& close, bool sale = true);
    // The next customer's sale on a register that works: issued, recorded
    // with the next receipt number, and its receipt holds its own lines
    // only. Nothing is printed ahead of it, and the operator is told nothing
    // but how the register settled the checks it had left unknown; unknownLeft
    // checks of another register stay so.
    void nextSaleIsTrue(const QStringList& settled = {}, int unknownLeft = 0);
    // The program starts again: a new driver state and a new connection to
    // the same database files.
    void restart();
    // The answer to the next request of command late comes late, after its
    // wait ran out, in the read of the next request of command landsIn:
    // alone, or with that request's own answer behind it.
    void arrangeLateAnswer(quint8 late, quint8 landsIn, bool alone);
    // Sales of the payments, each a second after the one before; for each,
    // what the operator was told.
    QList<QStringList> salesOf(PrintService& service, const QList<qint64>& payments);
    // The register closed one receipt of its lines for each payment told
    // printed, in order, and each is recorded with the number it printed;
    // nothing else is recorded or unknown, and no document is left open.
    void recordsAreThePaper(const QList<qint64>& payments, const QList<QStringList>& told, int lastReceipt);

    DbFixture m_files;
    QSharedPointer<IniSetting> m_settings;
    QSharedPointer<FiscalRecords> m_records;
    PtyPair m_pty;
    // The register's line, counting the waits that ran out on it.
    RecordingSerialPort* m_line = nullptr;
    QScopedPointer<SimulatedKitRegister> m_register;
    QSharedPointer<DeviceCore::PrinterDevice> m_printer;
};

void PrintOnFaRegisterTest::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    m_settings.reset(new IniSetting);
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);
    QVERIFY(m_settings->storeValue(SettingKey::AgentPhone, QStringLiteral("+74950000001")));
    QVERIFY(m_pty.isValid());
    m_register.reset(new SimulatedKitRegister(m_pty));
    m_records.reset(new FiscalRecords);
    m_records->line = m_register.data();
    QVERIFY(m_records->connectDB(m_files.databases()));
    InstanceHolder::instance()->put(QStringLiteral("database"), m_records);
    m_line = new RecordingSerialPort(QStringLiteral("ttyKIT"), m_pty.slavePath());
    // The driver's waits and clock follow the register, never the wall clock.
    m_line->paceBy(m_pty, [this](int msecs) {
        if (m_printer)
            QVERIFY(QMetaObject::invokeMethod(m_printer.data(), "passTime", Q_ARG(int, msecs)));
    });
    const QSharedPointer<PortSystem::AbstractPort> port(m_line);
    m_printer = SerialPrinterSetup::loadDefaultPrinter(*m_settings, QStringLiteral("faregister"), port,
                                                       PortSystem::Baud115200, PortSystem::NoFlowControl);
    QVERIFY(m_printer);
    QVERIFY(QMetaObject::invokeMethod(m_printer.data(), "stopClock"));
    QCOMPARE(m_printer->deviceName(), QStringLiteral("TERMINAL-FA"));
    QVERIFY(m_printer.dynamicCast<DeviceCore::FiscalPrinterDevice>());
    QCOMPARE(PrintService().defaultPrinterKind(), 2);
}

void PrintOnFaRegisterTest::init()
{
    // Each receipt meets the register's status afresh, in a run of its own:
    // the run's first document empties the register's print buffer.
    setAnswerWait(20000);
    m_register->setSilent(false);
    m_register->changeState([](SimulatedKitRegister::State& s) {
        s.printerStatus = 0;
        s.paperLeft = -1;
        s.currentDocument = 0;
        s.cashHundredths = 100000;
        s.sessionOpen = true;
        s.sessionOver24Hours = false;
        s.sessionNumber = 7;
    });
    restartRegister();
    aSecondLater();
    lateAnswersOver();
    m_register->clearLog();
    m_records->stored.clear();
    m_records->accepts = true;
    m_records->keepsBegun = true;
    m_records->keepsUnknown = true;
    m_records->settles = true;
    m_records->listsUnknown = true;
    m_records->killedAt.clear();
    m_records->inClose = nullptr;
    m_records->inBegin = nullptr;
    QVERIFY(m_files.exec(QStringLiteral("base"),
                         QStringLiteral("DELETE FROM fiscalPayment; DELETE FROM fiscalOutcome; DELETE FROM "
                                        "refundReturn; DELETE FROM payTransaction WHERE ptId = %1")
                             .arg(duePaymentId)));
}

void PrintOnFaRegisterTest::setAnswerWait(int msecs)
{
    QVERIFY(m_printer->setProperty("answerWait", msecs));
}

void PrintOnFaRegisterTest::aSecondLater()
{
    QVERIFY(QMetaObject::invokeMethod(m_printer.data(), "forgetKktStatus"));
}

void PrintOnFaRegisterTest::lateAnswersOver()
{
    // The register's longest answer time is a minute.
    QVERIFY(QMetaObject::invokeMethod(m_printer.data(), "passTime", Q_ARG(int, 600000)));
}

void PrintOnFaRegisterTest::restartRegister()
{
    m_printer->disable();
    QVERIFY(m_printer->enable());
}

void PrintOnFaRegisterTest::arrangeLateAnswer(quint8 late, quint8 landsIn, bool alone)
{
    LateAnswer::arrange(*m_register, *m_line, late, landsIn, alone);
}

QList<QStringList> PrintOnFaRegisterTest::salesOf(PrintService& service, const QList<qint64>& payments)
{
    QList<QStringList> told;
    for (const qint64 payment : payments) {
        aSecondLater();
        QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
        service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"), payment));
        QStringList messages;
        for (const QList<QVariant>& signal : notPrinted)
            messages << signal.first().toString();
        told << messages;
    }
    return told;
}

void PrintOnFaRegisterTest::recordsAreThePaper(const QList<qint64>& payments, const QList<QStringList>& told,
                                               int lastReceipt)
{
    QList<QList<qint64>> records;
    for (int i = 0; i < payments.size(); ++i) {
        if (told.at(i).isEmpty())
            records.append({payments.at(i), operatorId, 7, lastReceipt + records.size() + 1});
    }
    QCOMPARE(m_records->stored, records);
    QCOMPARE(m_register->state().receiptNumber, lastReceipt + records.size());
    QList<QList<QByteArray>> paper;
    for (int i = 0; i < records.size(); ++i)
        paper.append(receiptLines);
    QCOMPARE(m_register->receipts(), paper);
    QVERIFY(m_register->printouts().isEmpty());
    QVERIFY(m_records->unknown().isEmpty());
    QCOMPARE(m_register->state().currentDocument, 0);
}

void PrintOnFaRegisterTest::cleanupTestCase()
{
    DeviceCore::DevicesManager::instance()->setDefaultPrinter({});
    DeviceCore::DevicesManager::instance()->disableAll();
    QCOMPARE(m_register->badFrames(), 0);
}

void PrintOnFaRegisterTest::sale()
{
    const int issued = m_register->state().receiptNumber + 1;
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));
    QCOMPARE(notPrinted.count(), 0);

    // The run's first receipt opens on an emptied buffer; the counter, which
    // the run knows nothing of yet, is read twice alike, and read again once
    // the close was sent.
    QCOMPARE(sent(), (QList<quint8>{GetStatus,   FiscalStorage, FiscalStorage, BeginCheck,  Cancel,
                                    BeginCheck,  AddToBuffer,   AddToBuffer,   AddToBuffer, CheckPosition,
                                    AgentData,   PaymentData,   SessionInfo,   SessionInfo, TotalSumm,
                                    TotalSumm,   CloseCheck,    SessionInfo}));
    QCOMPARE(m_register->bufferedLines(),
             (QList<QByteArray>{"City water", "Account: 123456", "Total: 19.99"}));
    const QHash<quint16, QByteArray> item = Kit::tagged(m_register->dataOf(CheckPosition).first());
    QCOMPARE(item.value(1030), QByteArray("City water"));
    QCOMPARE(Kit::number(item.value(1079)), quint64(1999));
    QCOMPARE(Kit::tagged(m_register->dataOf(AgentData).first()).value(1073), QByteArray("+74950000001"));
    const QHash<quint16, QByteArray> payment = Kit::tagged(m_register->dataOf(PaymentData).first());
    QCOMPARE(Kit::number(payment.value(1031)), quint64(1999));
    QCOMPARE(payment.value(1008), QByteArray("+79161234567"));
    const QByteArray close = m_register->dataOf(CloseCheck).first();
    QCOMPARE(int(close.at(0)), 1);
    QCOMPARE(Kit::number(close.mid(1, 5)), quint64(1999));
    QCOMPARE(m_register->state().currentDocument, 0);
    // Kept with the payment, the register and its cash before the close
    // went, then recorded in its place: the payment looks as any other.
    QCOMPARE(m_records->sentWhenKept.mid(m_records->sentWhenKept.indexOf(PaymentData)),
             (QList<quint8>{PaymentData, SessionInfo, SessionInfo, TotalSumm, TotalSumm}));
    QCOMPARE(m_records->stored, (QList<QList<qint64>>{{paymentId, operatorId, 7, issued}}));
    QCOMPARE(m_records->fiscalCheckOutcome(paymentId, operatorId).state, FiscalCheckOutcome::NoRecord);
}

void PrintOnFaRegisterTest::saleReturn()
{
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    service.printReceipt(fiscalReceipt(false, QStringLiteral("333333.33")));
    QCOMPARE(notPrinted.count(), 0);

    // Kept with its payment, as a sale's check is, before the register
    // closes it inside the return; gone once it closed.
    QCOMPARE(sent(), (QList<quint8>{GetStatus,   FiscalStorage, FiscalStorage, BeginCheck,    Cancel,
                                    BeginCheck,  AddToBuffer,   AddToBuffer,   AddToBuffer,   SessionInfo,
                                    SessionInfo, TotalSumm,     TotalSumm,     CheckPosition, AgentData,
                                    PaymentData, CloseCheck,    SessionInfo}));
    QVERIFY(m_records->unknown().isEmpty());
    QCOMPARE(Kit::number(Kit::tagged(m_register->dataOf(CheckPosition).first()).value(1079)), quint64(33333333));
    QCOMPARE(Kit::number(Kit::tagged(m_register->dataOf(PaymentData).first()).value(1031)), quint64(33333333));
    const QByteArray close = m_register->dataOf(CloseCheck).first();
    QCOMPARE(int(close.at(0)), 2);
    QCOMPARE(Kit::number(close.mid(1, 5)), quint64(33333333));
    QCOMPARE(m_register->state().currentDocument, 0);
}

void PrintOnFaRegisterTest::paperOutPrintsNothing()
{
    m_register->changeState([](SimulatedKitRegister::State& s) { s.printerStatus = 2; });
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));
    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The receipt was not printed: the printer is out of paper."));
    QCOMPARE(sent(), (QList<quint8>{GetStatus, FiscalStorage}));
}

void PrintOnFaRegisterTest::closeAnswerAstrayReceiptStands_data()
{
    QTest::addColumn<Kit::Fault>("fault");
    QTest::newRow("lost") << Kit::Fault::LostAnswer;
    QTest::newRow("damaged") << Kit::Fault::DamagedAnswer;
    QTest::newRow("late") << Kit::Fault::LateAnswer;
}

void PrintOnFaRegisterTest::closeAnswerAstrayReceiptStands()
{
    QFETCH(Kit::Fault, fault);
    const int issued = m_register->state().receiptNumber + 1;
    const int session = m_register->state().sessionNumber;
    setAnswerWait(600);
    m_register->injectFault(CloseCheck, fault);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(m_records->stored, (QList<QList<qint64>>{{paymentId, operatorId, session, issued}}));
    QCOMPARE(m_register->state().receiptNumber, issued);
    QVERIFY(!sentSinceOpening().contains(Cancel));
    // No error notice follows the valid receipt.
    QCOMPARE(m_register->bufferedLines(), (QList<QByteArray>{"City water", "Account: 123456", "Total: 19.99"}));
}

void PrintOnFaRegisterTest::refusedCloseStoresNoRecord()
{
    const int lastReceipt = m_register->state().receiptNumber;
    m_register->script(CloseCheck, Kit::Reply::error(91));
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The receipt was not printed: the fiscal register refused to close the check: "
                            "CheckIsClosed."));
    QVERIFY(m_records->stored.isEmpty());
    QCOMPARE(m_register->state().receiptNumber, lastReceipt);
    QCOMPARE(m_register->state().currentDocument, 0);
    // The counter, read twice alike, showed the register did not close it
    // all the same.
    QCOMPARE(sent().mid(sent().indexOf(CloseCheck)),
             (QList<quint8>{CloseCheck, SessionInfo, SessionInfo, Cancel, AddToBuffer, AddToBuffer, AddToBuffer,
                            AddToBuffer, PrintBuffer, Cut}));
    nextSaleIsTrue();
}

void PrintOnFaRegisterTest::failedTextLineCancelsCheck()
{
    m_register->script(AddToBuffer, Kit::Reply::answer(0, QByteArray()));
    m_register->script(AddToBuffer, Kit::Reply::error(64));
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(sentSinceOpening().mid(0, 4), (QList<quint8>{BeginCheck, AddToBuffer, AddToBuffer, Cancel}));
    QCOMPARE(m_register->state().currentDocument, 0);
    QVERIFY(m_records->stored.isEmpty());

    // A plain receipt afterwards is printed, not kept for a check.
    m_register->clearLog();
    PrintablePaymentReceipt copy = fiscalReceipt(true, QStringLiteral("19.99"));
    copy.isFiscal = false;
    service.printReceipt(copy);
    QCOMPARE(notPrinted.count(), 1);
    QVERIFY(sent().contains(PrintBuffer));
}

void PrintOnFaRegisterTest::silentRegisterStopsAtFirstTimeOut()
{
    setAnswerWait(300);
    m_register->setSilent(true);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(), notAnswering);
    QCOMPARE(sent(), QList<quint8>{GetStatus});
    QVERIFY(m_records->stored.isEmpty());
}

void PrintOnFaRegisterTest::restart()
{
    restartRegister();
    m_records->disconnectDB();
    m_records.reset(new FiscalRecords);
    m_records->line = m_register.data();
    QVERIFY(m_records->connectDB(m_files.databases()));
    InstanceHolder::instance()->put(QStringLiteral("database"), m_records);
}

void PrintOnFaRegisterTest::nextSaleIsTrue(const QStringList& settled, int unknownLeft)
{
    const int issued = m_register->state().receiptNumber + 1;
    m_register->clearLog();
    m_records->stored.clear();
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    QSignalSpy settlements(&service, &PrintService::fiscalCheckSettled);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"), nextPaymentId));

    QCOMPARE(notPrinted.count(), 0);
    QStringList told;
    for (const QList<QVariant>& signal : settlements)
        told << signal.first().toString();
    QCOMPARE(told, settled);
    QCOMPARE(m_records->stored,
             (QList<QList<qint64>>{{nextPaymentId, operatorId, m_register->state().sessionNumber, issued}}));
    QCOMPARE(m_records->unknown().size(), unknownLeft);
    QCOMPARE(m_register->receipts(), QList<QList<QByteArray>>{receiptLines});
    // No slip of another payment's lines, and no blank one of a lost
    // receipt's buffer.
    QVERIFY(m_register->printouts().isEmpty());
    QVERIFY(sent().count(Cancel) <= 1);
}

void PrintOnFaRegisterTest::faultAtStep_data()
{
    // The first fault's request is the step; what was sent after it is
    // compared.
    QTest::addColumn<QList<FaultAt>>("faults");
    // The register issued the receipt.
    QTest::addColumn<bool>("issued");
    // Its numbers were stored with the payment.
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QList<quint8>>("after");
    QTest::addColumn<QString>("message");

    using Fault = Kit::Fault;
    const QString stopped = QStringLiteral("The receipt was not printed: the fiscal register stopped answering.");
    const QString notClosed =
        QStringLiteral("The receipt was not printed: the fiscal register could not close the check.");
    const QString notRegistered =
        QStringLiteral("The receipt was not printed: the fiscal register could not register the sale.");
    const QString mayBeIssued = QStringLiteral(
        "The fiscal check of payment No. 77 may have been issued: the fiscal register did not confirm it. If the "
        "register printed it, give it to the customer. Before its next document the register is asked again, and "
        "you are told whether the check was issued.");
    const QList<quint8> nothing;
    const QList<quint8> notice{Cancel, AddToBuffer, AddToBuffer, AddToBuffer, AddToBuffer, PrintBuffer, Cut};
    const FaultAt counterAsIs{SessionInfo, Fault::None};
    const FaultAt counterDamaged{SessionInfo, Fault::DamagedAnswer};

    const QList<QPair<quint8, const char*>> steps{
        {CheckPosition, "item"}, {AgentData, "agent data"}, {PaymentData, "payment"}, {SessionInfo, "numbers"}};
    for (const auto& step : steps) {
        QTest::addRow("%s, late", step.second)
            << QList<FaultAt>{{step.first, Fault::LateAnswer}} << false << false << nothing << stopped;
        QTest::addRow("%s, power lost", step.second)
            << QList<FaultAt>{{step.first, Fault::PowerLost}} << false << false << nothing << stopped;
    }
    QTest::newRow("item, damaged") << QList<FaultAt>{{CheckPosition, Fault::DamagedAnswer}} << false << false
                                   << notice << notRegistered;
    // The cash is read twice alike before the close.
    const QList<quint8> cash{TotalSumm, TotalSumm};
    // The counter is read twice alike before the close (the run knows
    // nothing of it yet) and once after it, where it stands one above.
    const QList<quint8> closed{CloseCheck, SessionInfo};
    QTest::newRow("numbers, damaged") << QList<FaultAt>{counterDamaged} << true << true
                                      << QList<quint8>{SessionInfo, SessionInfo} + cash + closed << QString();
    QTest::newRow("numbers, a frame start in noise") << QList<FaultAt>{{SessionInfo, Fault::MarkerInNoise}} << true
                                                     << true << QList<quint8>{SessionInfo} + cash + closed
                                                     << QString();
    // The print service's first read gives up; its second gets the counter.
    QTest::newRow("numbers, damaged three times")
        << QList<FaultAt>{counterDamaged, counterDamaged, counterDamaged} << true << true
        << QList<quint8>{SessionInfo, SessionInfo, SessionInfo, SessionInfo} + cash + closed << QString();
    // Without the counter no close is sent.
    QTest::newRow("numbers, damaged throughout")
        << QList<FaultAt>{counterDamaged, counterDamaged, counterDamaged, counterDamaged, counterDamaged,
                          counterDamaged}
        << false << false
        << QList<quint8>{SessionInfo, SessionInfo, SessionInfo, SessionInfo, SessionInfo} + notice << notClosed;
    // Proved by the counter one above and the cash grown by the receipt.
    const QList<quint8> proved = QList<quint8>{SessionInfo} + cash;
    QTest::newRow("close, late") << QList<FaultAt>{{CloseCheck, Fault::LateAnswer}} << true << true << proved
                                 << QString();
    QTest::newRow("close, lost") << QList<FaultAt>{{CloseCheck, Fault::LostAnswer}} << true << true << proved
                                 << QString();
    QTest::newRow("close, damaged") << QList<FaultAt>{{CloseCheck, Fault::DamagedAnswer}} << true << true << proved
                                    << QString();
    QTest::newRow("close, a frame start in noise")
        << QList<FaultAt>{{CloseCheck, Fault::MarkerInNoise}} << true << true << QList<quint8>{SessionInfo}
        << QString();
    QTest::newRow("close, refused though carried out")
        << QList<FaultAt>{{CloseCheck, Fault::FailureStatus}} << true << true << proved << QString();
    QTest::newRow("close, power lost") << QList<FaultAt>{{CloseCheck, Fault::PowerLost}} << false << false
                                       << QList<quint8>{SessionInfo, SessionInfo} + notice << notClosed;

    // Two faults in one sale.
    QTest::newRow("numbers damaged, then the close lost")
        << QList<FaultAt>{counterDamaged, {CloseCheck, Fault::LostAnswer}} << true << true
        << QList<quint8>{SessionInfo, SessionInfo} + cash + QList<quint8>{CloseCheck} + proved << QString();
    // The counter read twice alike before the close, then damaged.
    const QList<FaultAt> counterBefore{counterAsIs, counterAsIs};
    const QList<FaultAt> counterDamagedThroughout{counterDamaged, counterDamaged, counterDamaged};
    QTest::newRow("close lost, its counter damaged once")
        << QList<FaultAt>{{CloseCheck, Fault::LostAnswer}} + counterBefore + QList<FaultAt>{counterDamaged} << true
        << true << QList<quint8>{SessionInfo} + proved << QString();
    QTest::newRow("close refused though carried out, its counter damaged once")
        << QList<FaultAt>{{CloseCheck, Fault::FailureStatus}} + counterBefore + QList<FaultAt>{counterDamaged}
        << true << true << QList<quint8>{SessionInfo} + proved << QString();
    // Nothing proves the outcome: neither a cancel nor a notice goes under
    // a receipt that may be valid.
    QTest::newRow("close lost, its counter damaged throughout")
        << QList<FaultAt>{{CloseCheck, Fault::LostAnswer}} + counterBefore + counterDamagedThroughout << true
        << false << QList<quint8>{SessionInfo, SessionInfo, SessionInfo} << mayBeIssued;
    QTest::newRow("close lost, its counter lost")
        << QList<FaultAt>{{CloseCheck, Fault::LostAnswer}} + counterBefore
               + QList<FaultAt>{{SessionInfo, Fault::LostAnswer}}
        << true << false << QList<quint8>{SessionInfo} << mayBeIssued;
    QTest::newRow("close, power lost, its counter damaged throughout")
        << QList<FaultAt>{{CloseCheck, Fault::PowerLost}} + counterBefore + counterDamagedThroughout << false
        << false << QList<quint8>{SessionInfo, SessionInfo, SessionInfo} << mayBeIssued;
}

void PrintOnFaRegisterTest::faultAtStep()
{
    QFETCH(QList<FaultAt>, faults);
    QFETCH(bool, issued);
    QFETCH(bool, recorded);
    QFETCH(QList<quint8>, after);
    QFETCH(QString, message);
    const int lastReceipt = m_register->state().receiptNumber;
    setAnswerWait(600);
    for (const FaultAt& fault : faults)
        m_register->injectFault(fault.command, fault.fault);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QStringList messages;
    for (const QList<QVariant>& signal : notPrinted)
        messages << signal.first().toString();
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
    const QList<quint8> commands = sentSinceOpening();
    const quint8 step = faults.first().command;
    QCOMPARE(commands.mid(commands.indexOf(step) + 1), after);
    const QList<QList<qint64>> records{{paymentId, operatorId, 7, lastReceipt + 1}};
    QCOMPARE(m_records->stored, recorded ? records : QList<QList<qint64>>());
    QCOMPARE(m_register->receipts(), issued ? QList<QList<QByteArray>>{receiptLines} : QList<QList<QByteArray>>());
    QCOMPARE(m_register->state().receiptNumber, lastReceipt + (issued ? 1 : 0));
    // A check that may have been issued is kept with its payment.
    const bool unknown = !recorded && message.startsWith(QLatin1String("The fiscal check of payment No. 77 may"));
    const FiscalCheckOutcome kept = m_records->fiscalCheckOutcome(paymentId, operatorId);
    QCOMPARE(kept.state, unknown ? FiscalCheckOutcome::Unknown : FiscalCheckOutcome::NoRecord);

    // What came late or was left open does not touch the next customer's
    // sale, and the register settles the check before it.
    QStringList settled;
    if (unknown) {
        QCOMPARE(kept.sessionNumber, 7);
        QCOMPARE(kept.lastReceipt, lastReceipt);
        settled << (issued ? QStringLiteral("The fiscal check of payment No. 77 was issued.")
                           : notIssued77);
    }
    nextSaleIsTrue(settled);
    qint32 session = 0;
    qint32 document = 0;
    m_records->getFiscalPayment(paymentId, operatorId, session, document);
    QCOMPARE(document, recorded || (unknown && issued) ? lastReceipt + 1 : 0);
    if (unknown)
        QCOMPARE(m_records->fiscalCheckOutcome(paymentId, operatorId).state,
                 issued ? FiscalCheckOutcome::Issued : FiscalCheckOutcome::NotIssued);
}

void PrintOnFaRegisterTest::issuedButNotRecordedIsTold_data()
{
    QTest::addColumn<QList<FaultAt>>("faults");
    QTest::addColumn<int>("counterReads");
    // Twice alike before the close, once after it.
    QTest::newRow("database refuses") << QList<FaultAt>() << 3;
    QTest::newRow("database refuses a check the counter proved")
        << QList<FaultAt>{{CloseCheck, Kit::Fault::LostAnswer}} << 3;
}

void PrintOnFaRegisterTest::issuedButNotRecordedIsTold()
{
    QFETCH(QList<FaultAt>, faults);
    QFETCH(int, counterReads);
    const int lastReceipt = m_register->state().receiptNumber;
    for (const FaultAt& fault : faults)
        m_register->injectFault(fault.command, fault.fault);
    m_records->accepts = false;
    setAnswerWait(600);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(m_register->state().receiptNumber, lastReceipt + 1);
    QVERIFY(m_records->stored.isEmpty());
    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The fiscal check of payment 77 was issued but could not be recorded with the payment: "
                            "do not register the payment on the fiscal register again."));
    QCOMPARE(sent().count(SessionInfo), counterReads);
}

void PrintOnFaRegisterTest::failedNoticeStaysOutOfNextReceipt()
{
    // The close and the notice after the cancel both meet a printer that is
    // not ready.
    m_register->script(CloseCheck, Kit::Reply::error(64));
    m_register->script(PrintBuffer, Kit::Reply::error(64));
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 1);
    QVERIFY(m_records->stored.isEmpty());
    QCOMPARE(sentSinceOpening().count(Cancel), 1);
    // The notice left in the buffer belongs to that receipt: it goes with a
    // receipt cancelled at once, and comes out nowhere.
    nextSaleIsTrue();
    QVERIFY(!sent().contains(PrintBuffer));
    QCOMPARE(sent().mid(sent().indexOf(BeginCheck), 3), (QList<quint8>{BeginCheck, Cancel, BeginCheck}));
}

void PrintOnFaRegisterTest::leaveCheckUnknown(const QString& close, bool sale)
{
    setAnswerWait(600);
    if (close == QLatin1String("never taken"))
        m_register->script(CloseCheck, Kit::Reply::silence());
    else
        m_register->injectFault(CloseCheck, close == QLatin1String("power lost") ? Kit::Fault::PowerLost
                                                                                  : Kit::Fault::LostAnswer);
    // The counter is read for the numbers before the close, then comes
    // damaged every time it is read after it.
    m_records->inClose = [this] {
        for (int i = 0; i < 3; ++i)
            m_register->injectFault(SessionInfo, Kit::Fault::DamagedAnswer);
    };
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(sale, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 1);
    QVERIFY(notPrinted.first().first().toString().startsWith(
        sale ? QStringLiteral("The fiscal check of payment No. 77 may have been issued")
             : QStringLiteral("The return check of payment No. 77 may have been issued")));
    const QList<FiscalCheckOutcome> unknown = m_records->unknown();
    QCOMPARE(unknown.size(), 1);
    QCOMPARE(unknown.first().isSale, sale);
    QCOMPARE(unknown.first().registerNumber, QStringLiteral("0009876543"));
    m_records->inClose = nullptr;
    setAnswerWait(20000);
}

void PrintOnFaRegisterTest::unknownCheckSettledAtNextAnswer_data()
{
    // How the close went: carried out, never taken or the power lost.
    QTest::addColumn<QString>("close");
    // Receipts the register issued before it was asked again.
    QTest::addColumn<int>("between");
    // What comes next: a sale, a slip, or a restart of the program.
    QTest::addColumn<QString>("next");
    QTest::addColumn<FiscalCheckOutcome::State>("outcome");

    for (const char* next : {"sale", "slip", "start-up"}) {
        QTest::addRow("issued, then a %s", next) << "carried out" << 0 << next << FiscalCheckOutcome::Issued;
        QTest::addRow("never taken, then a %s", next) << "never taken" << 0 << next << FiscalCheckOutcome::NotIssued;
        QTest::addRow("issued, another receipt, then a %s", next)
            << "carried out" << 1 << next << FiscalCheckOutcome::Unsettled;
    }
    QTest::newRow("power lost, then a sale") << "power lost" << 0 << "sale" << FiscalCheckOutcome::NotIssued;
}

void PrintOnFaRegisterTest::unknownCheckSettledAtNextAnswer()
{
    QFETCH(QString, close);
    QFETCH(int, between);
    QFETCH(QString, next);
    QFETCH(FiscalCheckOutcome::State, outcome);
    const int lastReceipt = m_register->state().receiptNumber;
    leaveCheckUnknown(close);
    m_register->changeState([between](SimulatedKitRegister::State& s) { s.receiptNumber += between; });
    // The counter as the register shows it when it is asked again.
    const int seen = m_register->state().receiptNumber;
    QString told;
    switch (outcome) {
    case FiscalCheckOutcome::Issued:
        told = QStringLiteral("The fiscal check of payment No. 77 was issued.");
        break;
    case FiscalCheckOutcome::NotIssued:
        told = notIssued77;
        break;
    default:
        told = QStringLiteral("Whether the fiscal check of payment No. 77 was issued cannot be told: the register's "
                              "receipt counter stood at %1 in session 7 before the close and stands at %2 in "
                              "session 7 now. Look at the register's receipts after No. %1 of session 7.")
                   .arg(lastReceipt)
                   .arg(seen);
        break;
    }

    if (next == QLatin1String("sale")) {
        nextSaleIsTrue({told});
    } else {
        if (next == QLatin1String("start-up"))
            restart();
        m_register->clearLog();
        PrintService service;
        QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
        QSignalSpy settlements(&service, &PrintService::fiscalCheckSettled);
        if (next == QLatin1String("slip")) {
            PrintablePaymentReceipt slip = fiscalReceipt(true, QStringLiteral("19.99"), nextPaymentId);
            slip.isFiscal = false;
            service.printReceipt(slip);
            QCOMPARE(m_register->printouts(), slipPrintouts);
        } else {
            service.settleFiscalChecks();
        }
        QCOMPARE(notPrinted.count(), 0);
        QCOMPARE(settlements.count(), 1);
        QCOMPARE(settlements.first().first().toString(), told);
        nextSaleIsTrue();
    }

    const FiscalCheckOutcome settled = m_records->fiscalCheckOutcome(paymentId, operatorId);
    QCOMPARE(settled.state, outcome);
    QCOMPARE(settled.seenSession, 7);
    QCOMPARE(settled.seenReceipt, seen);
    qint32 session = 0;
    qint32 document = 0;
    m_records->getFiscalPayment(paymentId, operatorId, session, document);
    QCOMPARE(document, outcome == FiscalCheckOutcome::Issued ? lastReceipt + 1 : 0);
    // No receipt was printed into the check left open, and nothing blank.
    for (const QList<QByteArray>& receipt : m_register->receipts())
        QCOMPARE(receipt, receiptLines);
}

void PrintOnFaRegisterTest::untoldCheckHoldsReceiptBack()
{
    leaveCheckUnknown(QStringLiteral("carried out"));
    const int receipts = m_register->state().receiptNumber;
    setAnswerWait(300);
    // The printer's state is read; then the register stops answering.
    m_register->injectFault(FiscalStorage, Kit::Fault::None);
    m_register->injectFault(FiscalStorage, Kit::Fault::LostAnswer);
    m_register->clearLog();
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"), nextPaymentId));

    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The receipt was not printed: the fiscal register has not told whether the fiscal check "
                            "of payment No. 77 was issued."));
    // The counter that settles it did not move.
    QVERIFY(!sent().contains(BeginCheck));
    QCOMPARE(m_register->state().receiptNumber, receipts);
    QCOMPARE(m_records->fiscalCheckOutcome(paymentId, operatorId).state, FiscalCheckOutcome::Unknown);

    setAnswerWait(20000);
    nextSaleIsTrue({QStringLiteral("The fiscal check of payment No. 77 was issued.")});
}

void PrintOnFaRegisterTest::documentsAfterLostReceipt_data()
{
    QTest::addColumn<QList<FaultAt>>("faults");
    // The program starts again before the next document.
    QTest::addColumn<bool>("restart");
    // A slip comes before the next sale.
    QTest::addColumn<bool>("slip");
    QTest::newRow("item late") << QList<FaultAt>{{CheckPosition, Kit::Fault::LateAnswer}} << false << true;
    QTest::newRow("agent data lost") << QList<FaultAt>{{AgentData, Kit::Fault::LostAnswer}} << false << true;
    QTest::newRow("payment late") << QList<FaultAt>{{PaymentData, Kit::Fault::LateAnswer}} << false << true;
    QTest::newRow("numbers lost") << QList<FaultAt>{{SessionInfo, Kit::Fault::LostAnswer}} << false << true;
    QTest::newRow("item lost, a restart, a slip")
        << QList<FaultAt>{{CheckPosition, Kit::Fault::LostAnswer}} << true << true;
    QTest::newRow("item lost, a restart, a sale")
        << QList<FaultAt>{{CheckPosition, Kit::Fault::LostAnswer}} << true << false;
}

void PrintOnFaRegisterTest::documentsAfterLostReceipt()
{
    QFETCH(QList<FaultAt>, faults);
    QFETCH(bool, restart);
    QFETCH(bool, slip);
    setAnswerWait(300);
    for (const FaultAt& fault : faults)
        m_register->injectFault(fault.command, fault.fault);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));
    QCOMPARE(notPrinted.count(), 1);
    // No cancel went to a register that stopped answering: it keeps the
    // receipt open with its lines.
    QVERIFY(!sentSinceOpening().contains(Cancel));
    QCOMPARE(m_register->state().currentDocument, 4);
    setAnswerWait(20000);
    if (restart)
        restartRegister();

    if (slip) {
        m_register->clearLog();
        PrintablePaymentReceipt copy = fiscalReceipt(true, QStringLiteral("19.99"), nextPaymentId);
        copy.isFiscal = false;
        service.printReceipt(copy);

        QCOMPARE(notPrinted.count(), 1);
        // Whole and alone: the receipt left open went with its lines.
        QCOMPARE(m_register->printouts(), slipPrintouts);
        QCOMPARE(sent().count(Cancel), 1);
        QCOMPARE(m_register->state().currentDocument, 0);
    }
    nextSaleIsTrue();
    // The register was looked at once for the sale (the printer's state),
    // and once more by its opening.
    QCOMPARE(sent().count(FiscalStorage), 2);
    QCOMPARE(sent().count(Cancel), slip ? 0 : 1);
}

void PrintOnFaRegisterTest::slipIntoOpenDocumentToldSo()
{
    // A receipt an earlier run of the program left open, which the register
    // does not let go of at first.
    m_register->changeState([](SimulatedKitRegister::State& s) { s.currentDocument = 4; });
    m_register->script(Cancel, Kit::Reply::error(2));
    restartRegister();
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    PrintablePaymentReceipt slip = fiscalReceipt(true, QStringLiteral("19.99"));
    slip.isFiscal = false;

    service.printReceipt(slip);

    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The receipt was not printed: the fiscal register holds an open document."));
    QVERIFY(m_register->bufferedLines().isEmpty());
    // The next sale cancels it.
    nextSaleIsTrue();
}

void PrintOnFaRegisterTest::killedSaleSettledAtStartUp_data()
{
    // Where the program is killed: as the check is kept as its print begins
    // (nothing reaches the register), as it is kept before its close (the
    // close never reaches the register), or once the register closed it,
    // before it is recorded.
    QTest::addColumn<QString>("killedAt");
    QTest::addColumn<bool>("issued");
    QTest::addColumn<bool>("leftOpen");
    QTest::addColumn<QString>("told");
    QTest::newRow("as its print begins")
        << "begin" << false << false << notIssued77;
    QTest::newRow("before the close")
        << "keep" << false << true << notIssued77;
    QTest::newRow("after the close") << "record" << true << false << "The fiscal check of payment No. 77 was issued.";
}

void PrintOnFaRegisterTest::killedSaleSettledAtStartUp()
{
    QFETCH(QString, killedAt);
    QFETCH(bool, issued);
    QFETCH(bool, leftOpen);
    QFETCH(QString, told);
    const int lastReceipt = m_register->state().receiptNumber;
    m_records->killedAt = killedAt;
    {
        PrintService service;
        QVERIFY_EXCEPTION_THROWN(service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"))), Killed);
    }
    QCOMPARE(m_register->state().receiptNumber, lastReceipt + (issued ? 1 : 0));
    QCOMPARE(m_register->state().currentDocument, leftOpen ? 4 : 0);

    restart();
    m_register->clearLog();
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    QSignalSpy settlements(&service, &PrintService::fiscalCheckSettled);
    // Kept as its print was under way when the run ended: the next run
    // finds it, and its outcome unknown.
    const FiscalCheckOutcome left = m_records->fiscalCheckOutcome(paymentId, operatorId);
    QCOMPARE(left.state, FiscalCheckOutcome::UnderWay);
    QCOMPARE(service.fiscalChecks()->asItStands(left).state, FiscalCheckOutcome::Unknown);
    service.settleFiscalChecks();

    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(settlements.count(), 1);
    QCOMPARE(settlements.first().first().toString(), told);
    QCOMPARE(m_register->state().currentDocument, 0);
    QCOMPARE(sent().count(Cancel), leftOpen ? 1 : 0);
    const FiscalCheckOutcome settled = m_records->fiscalCheckOutcome(paymentId, operatorId);
    QCOMPARE(settled.state, issued ? FiscalCheckOutcome::Issued : FiscalCheckOutcome::NotIssued);
    // Issued, it has its record and no second check is offered; not issued,
    // it may be printed again.
    QCOMPARE(settled.mayBeIssued(), false);
    qint32 session = 0;
    qint32 document = 0;
    m_records->getFiscalPayment(paymentId, operatorId, session, document);
    QCOMPARE(document, issued ? lastReceipt + 1 : 0);
    nextSaleIsTrue();
}

void PrintOnFaRegisterTest::closeNotKeptIsNotSent_data()
{
    // The database refuses the check as its print begins (the register is
    // sent nothing of it), or before its close.
    QTest::addColumn<bool>("atTheBeginning");
    QTest::addColumn<quint8>("notSent");
    QTest::addColumn<QString>("told");
    QTest::newRow("as its print begins")
        << true << quint8(BeginCheck)
        << "The receipt was not printed: the fiscal check could not be stored with the payment before its print.";
    QTest::newRow("before its close")
        << false << quint8(CloseCheck)
        << "The receipt was not printed: the fiscal check could not be stored with the payment before its close.";
}

void PrintOnFaRegisterTest::closeNotKeptIsNotSent()
{
    QFETCH(bool, atTheBeginning);
    QFETCH(quint8, notSent);
    QFETCH(QString, told);
    const int lastReceipt = m_register->state().receiptNumber;
    (atTheBeginning ? m_records->keepsBegun : m_records->keepsUnknown) = false;
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(), told);
    QVERIFY(!sent().contains(notSent));
    QCOMPARE(m_register->state().receiptNumber, lastReceipt);
    QCOMPARE(m_register->state().currentDocument, 0);
    QVERIFY(m_records->stored.isEmpty());
    QCOMPARE(m_records->fiscalCheckOutcome(paymentId, operatorId).state, FiscalCheckOutcome::NoRecord);
    m_records->keepsBegun = true;
    m_records->keepsUnknown = true;
    nextSaleIsTrue();
}

// The windows stay live while the register answers the close: a slip asked
// for then is not printed, and touches neither the register nor the check
// being closed, which is printing, not an open matter.
void PrintOnFaRegisterTest::slipAskedDuringTheCloseWaits()
{
    const int issued = m_register->state().receiptNumber + 1;
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    FiscalCheckOutcome::State toldInClose = FiscalCheckOutcome::NoRecord;
    int openInClose = -1;
    m_records->inClose = [&] {
        PrintablePaymentReceipt slip = fiscalReceipt(true, QStringLiteral("19.99"), nextPaymentId);
        slip.isFiscal = false;
        service.printReceipt(slip);
        toldInClose = service.fiscalChecks()->asItStands(m_records->fiscalCheckOutcome(paymentId, operatorId)).state;
        openInClose = PaymentRepository(m_records.data(), service.fiscalChecks()).openMatters().fiscalChecks.size();
    };

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));
    m_records->inClose = nullptr;

    QCOMPARE(toldInClose, FiscalCheckOutcome::UnderWay);
    QCOMPARE(openInClose, 0);
    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The receipt was not printed: the fiscal register is printing another document; print "
                            "this one again once it is done."));
    QCOMPARE(sentSinceOpening(), (QList<quint8>{BeginCheck, AddToBuffer, AddToBuffer, AddToBuffer, CheckPosition,
                                                AgentData, PaymentData, SessionInfo, SessionInfo, TotalSumm,
                                                TotalSumm, CloseCheck, SessionInfo}));
    QCOMPARE(m_records->stored, (QList<QList<qint64>>{{paymentId, operatorId, 7, issued}}));
    QCOMPARE(m_register->receipts(), QList<QList<QByteArray>>{receiptLines});
    QVERIFY(m_register->printouts().isEmpty());
    nextSaleIsTrue();
}

// A due receipt is printing from its first step on: in the wait for the
// register's first answer once its print began, the readers of the notice
// and of the details take it for printing, neither for a receipt not
// printed nor for an open matter; its close is still to come.
void PrintOnFaRegisterTest::dueReceiptPrintingFromItsFirstStep()
{
    Payment paid;
    paid.userId = operatorId;
    paid.provider.providerId = QStringLiteral("water");
    paid.amount = 19.99;
    paid.stateId = PaymentStateCode::PsComplete;
    paid.receiptDue = true;
    const qint64 due = m_records->addPayment(paid);
    QVERIFY(due > 0);
    PrintService service;
    PaymentRepository readers(m_records.data(), service.fiscalChecks(), service.printing());
    QVERIFY(readers.paymentDetails(due, operatorId).receiptNotPrinted);
    FindedPayment toldMeanwhile;
    OpenMatters mattersMeanwhile;
    bool closedMeanwhile = true;
    m_records->inBegin = [&] {
        toldMeanwhile = readers.paymentDetails(due, operatorId);
        mattersMeanwhile = readers.openMatters();
        closedMeanwhile = sent().contains(CloseCheck);
    };

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"), due));

    QVERIFY(!closedMeanwhile);
    QCOMPARE(toldMeanwhile.fiscalCheck.state, FiscalCheckOutcome::UnderWay);
    QVERIFY(!toldMeanwhile.receiptNotPrinted);
    QCOMPARE(mattersMeanwhile.printing.size(), 1);
    QCOMPARE(mattersMeanwhile.printing.first().ptId, due);
    QVERIFY(mattersMeanwhile.receiptNotPrinted.isEmpty());
    QVERIFY(mattersMeanwhile.fiscalChecks.isEmpty());
    // Printed: nothing is printing or due any more.
    QCOMPARE(m_register->receipts(), QList<QList<QByteArray>>{receiptLines});
    QVERIFY(!readers.paymentDetails(due, operatorId).receiptNotPrinted);
    QVERIFY(readers.openMatters().printing.isEmpty());
    nextSaleIsTrue();
}

void PrintOnFaRegisterTest::roadsOfAKeptCheck_data()
{
    // What becomes of payment 77's check, kept as unknown, before a clean
    // sale settles it: %1 in the texts stands for the register's last
    // receipt before the check's close, %2 for the one after it.
    QTest::addColumn<QString>("road");
    // What the first sale after it is told, when it is held back.
    QTest::addColumn<QString>("heldBack");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("sale");
    QTest::addColumn<FiscalCheckOutcome::State>("state");
    QTest::addColumn<bool>("recorded");

    const QString issued = QStringLiteral("The fiscal check of payment No. 77 was issued.");
    const QString notStored = QStringLiteral("The receipt was not printed: whether the fiscal check of payment No. 77 "
                                             "was issued could not be stored with the payment.");
    // Nothing is told that was not stored, and nothing printed over it.
    QTest::newRow("settlement refused, close never taken")
        << "settlement refused, never taken" << notStored << QStringList{notIssued77} << true
        << FiscalCheckOutcome::NotIssued << false;
    QTest::newRow("settlement refused, close carried out")
        << "settlement refused, carried out" << notStored << QStringList{issued} << true << FiscalCheckOutcome::Issued
        << true;
    QTest::newRow("kept checks unreadable")
        << "unreadable" << "The receipt was not printed: the fiscal checks kept with their payments could not be read."
        << QStringList{issued} << true << FiscalCheckOutcome::Issued << true;
    // The counter one above is not enough.
    QTest::newRow("another program's sale in its place, a restart")
        << "another sale" << QString()
        << QStringList{QStringLiteral("Whether the fiscal check of payment No. 77 was issued cannot be told: the "
                                      "register's receipt counter moved on from %1 to %2 in session 7, but its cash "
                                      "went from 1000.00 to 1004.35, not by the check's 19.99. Look at the "
                                      "register's receipt No. %2 of session 7.")}
        << true << FiscalCheckOutcome::Unsettled << false;
    // A refund's return check is kept, settled and told as a sale's.
    QTest::newRow("a return carried out") << "return carried out" << QString()
                                          << QStringList{QStringLiteral("The return check of payment No. 77 was "
                                                                        "issued.")}
                                          << false << FiscalCheckOutcome::Issued << false;
    QTest::newRow("a return never taken, a restart")
        << "return never taken" << QString()
        << QStringList{QStringLiteral("The return check of payment No. 77 was not issued: the return is not "
                                      "registered on the fiscal register. The return check stays due: open payment "
                                      "No. 77 in today's payments or in the notice above them and press \"Print the "
                                      "return check\".")}
        << false << FiscalCheckOutcome::NotIssued << false;
    // Settled by its own register only: another one in its place prints, and
    // the check waits for its register.
    QTest::newRow("its register replaced, then back")
        << "register replaced" << QString() << QStringList{notIssued77} << true << FiscalCheckOutcome::NotIssued
        << false;
    QTest::newRow("its register exchanged within the run, then back")
        << "register exchanged" << QString() << QStringList{notIssued77} << true << FiscalCheckOutcome::NotIssued
        << false;
}

void PrintOnFaRegisterTest::roadsOfAKeptCheck()
{
    QFETCH(QString, road);
    QFETCH(QString, heldBack);
    QFETCH(QStringList, told);
    QFETCH(bool, sale);
    QFETCH(FiscalCheckOutcome::State, state);
    QFETCH(bool, recorded);
    const int lastReceipt = m_register->state().receiptNumber;
    const bool carriedOut = road.contains(QLatin1String("carried out")) || road == QLatin1String("unreadable");
    leaveCheckUnknown(carriedOut ? QStringLiteral("carried out") : QStringLiteral("never taken"), sale);

    if (!heldBack.isEmpty()) {
        m_records->settles = !road.startsWith(QLatin1String("settlement refused"));
        m_records->listsUnknown = road != QLatin1String("unreadable");
        const int receipts = m_register->state().receiptNumber;
        m_register->clearLog();
        PrintService service;
        QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
        QSignalSpy settlements(&service, &PrintService::fiscalCheckSettled);
        service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"), nextPaymentId));
        QCOMPARE(notPrinted.count(), 1);
        QCOMPARE(notPrinted.first().first().toString(), heldBack);
        QCOMPARE(settlements.count(), 0);
        QVERIFY(!sent().contains(BeginCheck));
        QCOMPARE(m_register->state().receiptNumber, receipts);
        QVERIFY(m_records->stored.isEmpty());
        QCOMPARE(m_records->unknown().size(), 1);
        m_records->settles = true;
        m_records->listsUnknown = true;
    }
    if (road == QLatin1String("another sale")) {
        // Another program on the register cancels the receipt left open and
        // sells one of its own.
        m_register->changeState([](SimulatedKitRegister::State& s) {
            s.currentDocument = 0;
            ++s.receiptNumber;
            s.cashHundredths += 435;
        });
        restart();
    }
    if (road.endsWith(QLatin1String("restart")) || road == QLatin1String("return never taken"))
        restart();
    if (road == QLatin1String("register replaced") || road == QLatin1String("register exchanged")) {
        // Between runs, or while the program runs on.
        const auto nextRegister = [this, road]() {
            if (road == QLatin1String("register replaced"))
                restart();
            else
                aSecondLater();
        };
        const SimulatedKitRegister::State its = m_register->state();
        m_register->changeState([](SimulatedKitRegister::State& s) {
            s.factoryNumber = "0001111111";
            s.currentDocument = 0;
            s.sessionNumber = 2;
            s.receiptNumber = 3;
        });
        nextRegister();
        nextSaleIsTrue({QStringLiteral("The fiscal check of payment No. 77 went to the fiscal register No. "
                                       "0009876543, and the register in use now is No. 0001111111: whether it was "
                                       "issued is told once register No. 0009876543 answers again. Until then look "
                                       "at that register's receipts after No. %1 of session 7.")
                            .arg(lastReceipt)},
                       1);
        m_register->changeState([its](SimulatedKitRegister::State& s) { s = its; });
        nextRegister();
    }

    QStringList expected;
    for (const QString& text : told)
        expected << QString(text).arg(lastReceipt).arg(lastReceipt + 1);
    nextSaleIsTrue(expected);
    QCOMPARE(m_files.value(QStringLiteral("base"),
                          QStringLiteral("SELECT state FROM fiscalOutcome WHERE ptId=%1 AND isSale=%2")
                              .arg(paymentId)
                              .arg(sale ? 1 : 0)),
             EnumKeys::key(state));
    qint32 session = 0;
    qint32 document = 0;
    m_records->getFiscalPayment(paymentId, operatorId, session, document);
    QCOMPARE(document, recorded ? lastReceipt + 1 : 0);
    // Every stored receipt number is the register's own, and none is shared.
    QCOMPARE(m_files.value(QStringLiteral("base"), QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT sessionNumber "
                                                                  "|| '/' || documentNumber) FROM fiscalPayment")),
             QStringLiteral("0"));
}

void PrintOnFaRegisterTest::linesOfAnEarlierSlipNeverPrinted_data()
{
    // How payment 1's slip left its lines in the register's print buffer.
    QTest::addColumn<QString>("left");
    // The program starts again before the next document.
    QTest::addColumn<bool>("restarted");
    // A slip of the next payment comes before its sale.
    QTest::addColumn<bool>("slip");
    for (const char* left : {"its print refused", "its print not taken", "a line's answer damaged"}) {
        for (const bool restarted : {false, true}) {
            QTest::addRow("%s,%s a sale", left, restarted ? " a restart," : "") << left << restarted << false;
            QTest::addRow("%s,%s a slip", left, restarted ? " a restart," : "") << left << restarted << true;
        }
    }
}

void PrintOnFaRegisterTest::linesOfAnEarlierSlipNeverPrinted()
{
    QFETCH(QString, left);
    QFETCH(bool, restarted);
    QFETCH(bool, slip);
    setAnswerWait(300);
    if (left == QLatin1String("its print refused")) {
        m_register->script(PrintBuffer, Kit::Reply::error(64));
    } else if (left == QLatin1String("its print not taken")) {
        m_register->script(PrintBuffer, Kit::Reply::silence());
    } else {
        m_register->injectFault(AddToBuffer, Kit::Fault::None);
        m_register->injectFault(AddToBuffer, Kit::Fault::DamagedAnswer);
    }
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    service.printReceipt(slipOfPaymentOne());
    QCOMPARE(notPrinted.count(), 1);
    QVERIFY(notPrinted.first().first().toString().startsWith(QStringLiteral("The receipt was not printed: ")));
    QVERIFY(m_register->printouts().isEmpty());
    setAnswerWait(20000);
    if (restarted)
        restart();

    if (slip) {
        m_register->clearLog();
        PrintablePaymentReceipt next = fiscalReceipt(true, QStringLiteral("19.99"), nextPaymentId);
        next.isFiscal = false;
        PrintService nextService;
        QSignalSpy nextNotPrinted(&nextService, &PrintService::receiptNotPrinted);
        nextService.printReceipt(next);
        QCOMPARE(nextNotPrinted.count(), 0);
        // Its own lines only: payment 1's went with a receipt cancelled at once.
        QCOMPARE(m_register->printouts(), slipPrintouts);
        QCOMPARE(sent().mid(sent().indexOf(BeginCheck), 3), (QList<quint8>{BeginCheck, Cancel, AddToBuffer}));
    }
    nextSaleIsTrue();
    for (const QByteArray& line : m_register->bufferedLines())
        QVERIFY(!line.contains("Payment No. 1"));
}

void PrintOnFaRegisterTest::slipPrintsWhateverTheSession_data()
{
    QTest::addColumn<bool>("sessionOpen");
    QTest::addColumn<bool>("over24Hours");
    // The run's first slip meets a printer that is not ready at its print.
    QTest::addColumn<bool>("firstRefused");
    // A run that starts after the night's Z report.
    QTest::newRow("session closed") << false << false << false;
    QTest::newRow("session closed, a slip refused first") << false << false << true;
    QTest::newRow("session over 24 hours") << true << true << false;
}

// The run's slips print as they are where the register takes no receipt to
// empty its buffer with: no shift is opened or closed for them, no receipt
// is begun in a closed one, and the sale after them holds its own lines only.
void PrintOnFaRegisterTest::slipPrintsWhateverTheSession()
{
    QFETCH(bool, sessionOpen);
    QFETCH(bool, over24Hours);
    QFETCH(bool, firstRefused);
    m_register->changeState([=](SimulatedKitRegister::State& s) {
        s.sessionOpen = sessionOpen;
        s.sessionOver24Hours = over24Hours;
    });
    restartRegister();
    aSecondLater();
    m_register->clearLog();
    const SimulatedKitRegister::State before = m_register->state();
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    PrintablePaymentReceipt slip = fiscalReceipt(true, QStringLiteral("19.99"), nextPaymentId);
    slip.isFiscal = false;
    if (firstRefused) {
        m_register->script(PrintBuffer, Kit::Reply::error(64));
        service.printReceipt(slip);
        QCOMPARE(notPrinted.count(), 1);
        QCOMPARE(notPrinted.first().first().toString(), QStringLiteral("The receipt was not printed: printer error."));
        QVERIFY(m_register->printouts().isEmpty());
        notPrinted.clear();
        aSecondLater();
    }

    service.printReceipt(slip);
    service.printReceipt(slip);

    QCOMPARE(notPrinted.count(), 0);
    const QList<QList<QByteArray>> printouts = m_register->printouts();
    QCOMPARE(printouts.size(), 4);
    QCOMPARE(printouts.mid(1), (QList<QList<QByteArray>>{{"  "}, receiptLines, {"  "}}));
    // Lines a refused print left where no receipt can take them away would
    // come out ahead of the first slip's own.
    QCOMPARE(printouts.first().mid(printouts.first().size() - receiptLines.size()), receiptLines);
    if (!firstRefused)
        QCOMPARE(printouts.first(), receiptLines);
    QCOMPARE(m_register->state().sessionOpen, sessionOpen);
    QCOMPARE(m_register->state().sessionNumber, before.sessionNumber);
    QCOMPARE(m_register->state().documentNumber, before.documentNumber);
    QCOMPARE(m_register->state().currentDocument, 0);
    if (!sessionOpen)
        QVERIFY(!sent().contains(BeginCheck));

    // The sale opens a shift (closing the one over 24 hours first) as it
    // always did: receipt 1 of the next one.
    m_register->clearLog();
    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));
    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(m_records->stored, (QList<QList<qint64>>{{paymentId, operatorId, before.sessionNumber + 1, 1}}));
    QCOMPARE(m_register->receipts(), QList<QList<QByteArray>>{receiptLines});
    QVERIFY(m_register->printouts().isEmpty());
}

void PrintOnFaRegisterTest::emptyingStepFails_data()
{
    // What the emptying of the buffer meets before the run's first document.
    QTest::addColumn<quint8>("step");
    // The document is a slip, else a sale.
    QTest::addColumn<bool>("slip");
    for (const bool slip : {true, false}) {
        const char* document = slip ? "slip" : "sale";
        QTest::addRow("the opening's answer lost, a %s", document) << quint8(BeginCheck) << slip;
        QTest::addRow("the cancel's answer lost, a %s", document) << quint8(Cancel) << slip;
    }
}

// A document the emptying of the buffer could not go before is told by its
// reason; asked again, it comes out alone, and so does the next sale.
void PrintOnFaRegisterTest::emptyingStepFails()
{
    QFETCH(quint8, step);
    QFETCH(bool, slip);
    setAnswerWait(300);
    m_register->injectFault(step, Kit::Fault::LostAnswer);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    PrintablePaymentReceipt document = fiscalReceipt(true, QStringLiteral("19.99"));
    document.isFiscal = !slip;

    service.printReceipt(document);
    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(), notAnswering);
    QVERIFY(m_register->printouts().isEmpty());
    QVERIFY(m_register->receipts().isEmpty());

    setAnswerWait(20000);
    aSecondLater();
    if (slip) {
        service.printReceipt(document);
        QCOMPARE(notPrinted.count(), 1);
        QCOMPARE(m_register->printouts(), slipPrintouts);
        QCOMPARE(m_register->state().currentDocument, 0);
    }
    nextSaleIsTrue();
}

void PrintOnFaRegisterTest::failedZReportThenLostClose_data()
{
    // The step of the Z report that fails, and the register's error; none
    // when its answer is lost.
    QTest::addColumn<quint8>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("told");
    const QString over24Hours = QStringLiteral("The receipt was not printed: the fiscal register's session has lasted "
                                               "more than 24 hours: close it with a Z report.");
    QTest::newRow("its beginning refused") << quint8(BeginCloseSession) << 2 << over24Hours;
    QTest::newRow("its close refused") << quint8(CloseSession) << 64 << over24Hours;
    QTest::newRow("its close's answer lost")
        << quint8(CloseSession) << 0 << notAnswering;
}

// A sale on a session over 24 hours closes it first; a Z report that failed
// is told by its reason and moves nothing the driver remembers, and a later
// sale whose close answer is lost is proved issued by the counter and the
// cash.
void PrintOnFaRegisterTest::failedZReportThenLostClose()
{
    QFETCH(quint8, step);
    QFETCH(int, error);
    QFETCH(QString, told);
    const SimulatedKitRegister::State before = m_register->state();
    m_register->changeState([](SimulatedKitRegister::State& s) { s.sessionOver24Hours = true; });
    setAnswerWait(600);
    if (error != 0)
        m_register->script(step, Kit::Reply::error(error));
    else
        m_register->injectFault(step, Kit::Fault::LostAnswer);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));
    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(), told);
    QCOMPARE(m_register->state().sessionNumber, before.sessionNumber);
    QVERIFY(m_register->receipts().isEmpty());

    m_register->injectFault(CloseCheck, Kit::Fault::LostAnswer);
    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"), nextPaymentId));
    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(m_register->state().sessionNumber, before.sessionNumber + 1);
    QCOMPARE(m_register->state().receiptNumber, 1);
    QCOMPARE(m_register->state().cashHundredths, before.cashHundredths + 1999);
    QCOMPARE(m_records->stored, (QList<QList<qint64>>{{nextPaymentId, operatorId, before.sessionNumber + 1, 1}}));
    QCOMPARE(m_records->fiscalCheckOutcome(nextPaymentId, operatorId).state, FiscalCheckOutcome::NoRecord);
    QCOMPARE(m_register->receipts(), QList<QList<QByteArray>>{receiptLines});
}

// The register is exchanged while the program starts: the check kept on the
// first one waits for it, whatever the other one's counter shows, and is
// settled once it is back.
void PrintOnFaRegisterTest::registerExchangedBeforeStartUpSettlement()
{
    const int lastReceipt = m_register->state().receiptNumber;
    leaveCheckUnknown(QStringLiteral("carried out"));
    restart();
    const SimulatedKitRegister::State registerA = m_register->state();
    SimulatedKitRegister::State registerB = registerA;
    registerB.factoryNumber = "0001111111";
    registerB.receiptNumber = lastReceipt;
    m_register->exchangeRegister(registerB);
    aSecondLater();
    m_register->clearLog();
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    QSignalSpy settlements(&service, &PrintService::fiscalCheckSettled);

    service.settleFiscalChecks();

    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(settlements.count(), 1);
    QCOMPARE(settlements.first().first().toString(),
             QStringLiteral("The fiscal check of payment No. 77 went to the fiscal register No. 0009876543, and the "
                            "register in use now is No. 0001111111: whether it was issued is told once register No. "
                            "0009876543 answers again. Until then look at that register's receipts after No. %1 of "
                            "session 7.")
                 .arg(lastReceipt));
    QCOMPARE(m_records->fiscalCheckOutcome(paymentId, operatorId).state, FiscalCheckOutcome::Unknown);

    m_register->exchangeRegister(registerA);
    aSecondLater();
    nextSaleIsTrue({QStringLiteral("The fiscal check of payment No. 77 was issued.")});
}

void PrintOnFaRegisterTest::closeAnsweredAfterLaterRequests_data()
{
    // The faults of the sale during which the late answer comes.
    QTest::addColumn<QList<FaultAt>>("faults");
    QTest::addColumn<QString>("told");

    const FaultAt closeLost{CloseCheck, Kit::Fault::LostAnswer};
    QTest::newRow("its close answered") << QList<FaultAt>() << QString();
    // Proved by the counter read before it.
    QTest::newRow("its close lost") << QList<FaultAt>{closeLost} << QString();
    // The counter is read before the close, and lost after it.
    QTest::newRow("its close lost, the counter after it lost")
        << QList<FaultAt>{closeLost, {SessionInfo, Kit::Fault::None}, {SessionInfo, Kit::Fault::LostAnswer}}
        << QStringLiteral("The fiscal check of payment No. 77 may have been issued: the fiscal register did not "
                          "confirm it. If the register printed it, give it to the customer. Before its next document "
                          "the register is asked again, and you are told whether the check was issued.");
}

// The register answers a close only after the requests that came after it,
// while the next sale reads its counter: that answer is dropped and logged,
// and the next sale's numbers are the register's own.
void PrintOnFaRegisterTest::closeAnsweredAfterLaterRequests()
{
    QFETCH(QList<FaultAt>, faults);
    QFETCH(QString, told);
    const int lastReceipt = m_register->state().receiptNumber;
    setAnswerWait(600);
    // The counter and the cash read after the close are answered first.
    m_register->holdAnswer(CloseCheck, SessionInfo, 2);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    QSignalSpy log(m_printer.data(), &DeviceCore::AbstractDevice::logMessage);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"), earlierPaymentId));
    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(m_records->stored, (QList<QList<qint64>>{{earlierPaymentId, operatorId, 7, lastReceipt + 1}}));
    const QByteArray closeAnswer = lastCloseAnswer(m_register->state());

    m_records->stored.clear();
    for (const FaultAt& fault : faults)
        m_register->injectFault(fault.command, fault.fault);
    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QStringList messages;
    for (const QList<QVariant>& signal : notPrinted)
        messages << signal.first().toString();
    QCOMPARE(messages, told.isEmpty() ? QStringList() : QStringList{told});
    const QList<QList<qint64>> record{{paymentId, operatorId, 7, lastReceipt + 2}};
    QCOMPARE(m_records->stored, told.isEmpty() ? record : QList<QList<qint64>>());
    QCOMPARE(droppedLines(log), QStringList{QStringLiteral("Dropped a late answer to Pay (0x24) [24]: ")
                                            + hexText(closeAnswer)});

    QStringList settled;
    if (!told.isEmpty()) {
        // Another program's receipt follows: the check left unknown is told
        // by the counter the register showed before its close.
        m_register->changeState([](SimulatedKitRegister::State& s) { ++s.receiptNumber; });
        settled << QStringLiteral("Whether the fiscal check of payment No. 77 was issued cannot be told: the "
                                  "register's receipt counter stood at %1 in session 7 before the close and stands "
                                  "at %2 in session 7 now. Look at the register's receipts after No. %1 of session "
                                  "7.")
                       .arg(lastReceipt + 1)
                       .arg(lastReceipt + 3);
    }
    setAnswerWait(20000);
    nextSaleIsTrue(settled);
}

void PrintOnFaRegisterTest::closeAnsweredTwice_data()
{
    // The request of the next sale whose answer the repeat comes before,
    // counted from the close.
    QTest::addColumn<quint8>("before");
    QTest::addColumn<int>("count");
    // The sale's own counter read after its close comes first.
    QTest::newRow("the next sale's counter") << quint8(SessionInfo) << 2;
    QTest::newRow("the next sale's cash") << quint8(TotalSumm) << 1;
    QTest::newRow("the next sale's close") << quint8(CloseCheck) << 1;
}

// The register answers a close a second time while the next sale waits for
// an answer: the repeat answers nothing, and each sale gets the numbers of
// its own receipt.
void PrintOnFaRegisterTest::closeAnsweredTwice()
{
    QFETCH(quint8, before);
    QFETCH(int, count);
    const int lastReceipt = m_register->state().receiptNumber;
    m_register->repeatAnswer(CloseCheck, before, count);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    QSignalSpy log(m_printer.data(), &DeviceCore::AbstractDevice::logMessage);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"), earlierPaymentId));
    const QByteArray closeAnswer = lastCloseAnswer(m_register->state());
    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(m_records->stored, (QList<QList<qint64>>{{earlierPaymentId, operatorId, 7, lastReceipt + 1},
                                                      {paymentId, operatorId, 7, lastReceipt + 2}}));
    QCOMPARE(m_register->receipts(), (QList<QList<QByteArray>>{receiptLines, receiptLines}));
    QCOMPARE(droppedLines(log), QStringList{QStringLiteral("Dropped a repeated answer to Pay (0x24) [24]: ")
                                            + hexText(closeAnswer)});
}

void PrintOnFaRegisterTest::closeAnsweredLateAcrossRestart_data()
{
    // Whether the close was proved at once, or left unknown until the
    // register's next answer.
    QTest::addColumn<bool>("proved");
    QTest::newRow("the next sale") << true;
    QTest::newRow("the start-up settlement") << false;
}

// The register answers a close only after the program started again: the
// answer is dropped, and neither the next sale's record nor the settlement
// of the check left unknown takes its numbers.
void PrintOnFaRegisterTest::closeAnsweredLateAcrossRestart()
{
    QFETCH(bool, proved);
    const int lastReceipt = m_register->state().receiptNumber;
    setAnswerWait(600);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    if (proved) {
        // Released as the next run reads the counter for the first time: the
        // close was proved by the counter read after it.
        m_register->holdAnswer(CloseCheck, SessionInfo, 2);
    } else {
        // The counter comes damaged three times after the close; the late
        // answer comes as the start-up settlement reads it.
        m_register->holdAnswer(CloseCheck, SessionInfo, 4);
        m_records->inClose = [this] {
            for (int i = 0; i < 3; ++i)
                m_register->injectFault(SessionInfo, Kit::Fault::DamagedAnswer);
        };
    }

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"), earlierPaymentId));
    m_records->inClose = nullptr;
    QCOMPARE(notPrinted.count(), proved ? 0 : 1);
    const QList<QList<qint64>> record{{earlierPaymentId, operatorId, 7, lastReceipt + 1}};
    QCOMPARE(m_records->stored, proved ? record : QList<QList<qint64>>());
    const QByteArray closeAnswer = lastCloseAnswer(m_register->state());

    setAnswerWait(20000);
    restart();
    QSignalSpy log(m_printer.data(), &DeviceCore::AbstractDevice::logMessage);
    nextSaleIsTrue(proved ? QStringList() : QStringList{QStringLiteral("The fiscal check of payment No. 76 was issued.")});
    QCOMPARE(droppedLines(log), QStringList{QStringLiteral("Dropped a late answer to Pay (0x24) [24]: ")
                                            + hexText(closeAnswer)});
    qint32 session = 0;
    qint32 document = 0;
    m_records->getFiscalPayment(earlierPaymentId, operatorId, session, document);
    QCOMPARE(session, 7);
    QCOMPARE(document, lastReceipt + 1);
    m_records->getFiscalPayment(nextPaymentId, operatorId, session, document);
    QCOMPARE(session, 7);
    QCOMPARE(document, lastReceipt + 2);
}

void PrintOnFaRegisterTest::lateCashAnswerMeetsRefusedClose_data()
{
    // The cash the sale reads before its close, in kopecks: as the late
    // answer tells it (alike to the sale's own cash answers), or moved on.
    QTest::addColumn<quint64>("cashAtSale");
    QTest::newRow("the cash as it was") << quint64(100000);
    QTest::newRow("the cash moved since") << quint64(120000);
}

// The cash query goes unanswered; its answer comes as the register refuses
// the next sale's close, and has the size of a close's answer: it is the
// cash's, and the close is not made. Nothing is recorded, the receipt is
// cancelled, and the operator is told the register's refusal.
void PrintOnFaRegisterTest::lateCashAnswerMeetsRefusedClose()
{
    QFETCH(quint64, cashAtSale);
    const int lastReceipt = m_register->state().receiptNumber;
    setAnswerWait(600);
    m_register->holdAnswer(TotalSumm, CloseCheck, 1);
    QCOMPARE(m_printer.dynamicCast<DeviceCore::FiscalPrinterDevice>()->cashAmount(), QStringLiteral("-1"));
    const QByteArray cashAnswer = Kit::frame(0, QByteArray::fromHex("A086010000 0000000000"));
    m_register->changeState([cashAtSale](SimulatedKitRegister::State& s) { s.cashHundredths = cashAtSale; });
    m_register->script(CloseCheck, Kit::Reply::error(57));
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    QSignalSpy log(m_printer.data(), &DeviceCore::AbstractDevice::logMessage);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The receipt was not printed: the fiscal register refused to close the check: WrongSum."));
    QVERIFY(m_records->stored.isEmpty());
    QCOMPARE(m_records->fiscalCheckOutcome(paymentId, operatorId).state, FiscalCheckOutcome::NoRecord);
    QCOMPARE(m_register->state().receiptNumber, lastReceipt);
    QCOMPARE(m_register->state().currentDocument, 0);
    QVERIFY(m_register->receipts().isEmpty());
    QCOMPARE(droppedLines(log), QStringList{QStringLiteral("Dropped a late answer to Get total summ (0xB0) [b0]: ")
                                            + hexText(cashAnswer)});
    setAnswerWait(20000);
    nextSaleIsTrue();
}

void PrintOnFaRegisterTest::documentAfterOneLostAnswer_data()
{
    // The request whose answer the register loses, in a document of its own;
    // the document after it is a sale, or the Z report.
    QTest::addColumn<quint8>("lost");
    QTest::addColumn<bool>("zReportNext");
    QTest::newRow("the cash's answer lost, then a sale") << quint8(TotalSumm) << false;
    QTest::newRow("a session's opening lost, then a sale") << quint8(OpenSession) << false;
    QTest::newRow("a close's answer lost, then the Z report") << quint8(CloseCheck) << true;
}

// The register loses one answer; the document after it gets the register's
// own answers as they come, though the lost one's might still come and
// would look alike: none of its waits runs out, and its record is the
// register's.
void PrintOnFaRegisterTest::documentAfterOneLostAnswer()
{
    QFETCH(quint8, lost);
    QFETCH(bool, zReportNext);
    const auto fiscalRegister = m_printer.dynamicCast<DeviceCore::FiscalPrinterDevice>();
    setAnswerWait(300);
    m_register->injectFault(lost, Kit::Fault::LostAnswer);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    switch (lost) {
    case TotalSumm:
        QCOMPARE(fiscalRegister->cashAmount(), QStringLiteral("-1"));
        break;
    case OpenSession:
        m_register->changeState([](SimulatedKitRegister::State& s) { s.sessionOpen = false; });
        QVERIFY(!fiscalRegister->openSession());
        QCOMPARE(m_register->state().sessionNumber, 8);
        break;
    default:
        // Proved by the counter and the cash read after it.
        service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"), earlierPaymentId));
        QCOMPARE(m_records->stored.size(), 1);
        break;
    }
    QCOMPARE(notPrinted.count(), 0);

    setAnswerWait(20000);
    const int waits = m_line->waitsRunOut;
    const SimulatedKitRegister::State before = m_register->state();
    m_register->clearLog();
    m_records->stored.clear();
    QSignalSpy log(m_printer.data(), &DeviceCore::AbstractDevice::logMessage);
    if (zReportNext) {
        QVERIFY(fiscalRegister->zReport());
        QVERIFY(!m_register->state().sessionOpen);
    } else {
        service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));
        QCOMPARE(notPrinted.count(), 0);
        QCOMPARE(m_records->stored,
                 (QList<QList<qint64>>{{paymentId, operatorId, before.sessionNumber, before.receiptNumber + 1}}));
        QCOMPARE(m_register->receipts(), QList<QList<QByteArray>>{receiptLines});
        // Its close's answer proves nothing: the counter and the cash do.
        QCOMPARE(sent().mid(sent().indexOf(CloseCheck)),
                 (QList<quint8>{CloseCheck, SessionInfo, TotalSumm, TotalSumm}));
    }
    QCOMPARE(m_line->waitsRunOut, waits);
    QStringList lines;
    for (const QList<QVariant>& line : log)
        lines << line.first().toString();
    // Its answers that fit the lost request's layout are taken in doubt: the
    // Z report's, or the sale's cash and close.
    QCOMPARE(lines.filter(QStringLiteral("Took the answer, though it may be an earlier request's")).size(),
             zReportNext ? 1 : 5);
    if (!zReportNext)
        QCOMPARE(lines.filter(QStringLiteral("The close's answer may be an earlier request's")).size(), 1);
    QVERIFY(droppedLines(log).isEmpty());
    // The next shift begins with its first receipt.
    if (zReportNext)
        QVERIFY(fiscalRegister->openSession());
    nextSaleIsTrue();
}

void PrintOnFaRegisterTest::refusedCloseSaidTwice_data()
{
    QTest::addColumn<bool>("sale");
    // The register's refusal: its paper runs out at the close (64), or the
    // sum is wrong (57).
    QTest::addColumn<int>("refusal");
    // The repeat comes alone, before the answer of the counter read after
    // the close; else together with it.
    QTest::addColumn<bool>("alone");
    QTest::addColumn<QString>("told");
    const QString paperOut = QStringLiteral("%1 was not printed: the printer is out of paper.");
    for (const bool alone : {false, true}) {
        const char* comes = alone ? "alone" : "with the counter";
        QTest::addRow("sale, paper out, its repeat %s", comes)
            << true << 64 << alone << paperOut.arg(QStringLiteral("The receipt"));
        QTest::addRow("sale, a wrong sum, its repeat %s", comes)
            << true << 57 << alone
            << "The receipt was not printed: the fiscal register refused to close the check: WrongSum.";
        QTest::addRow("return, paper out, its repeat %s", comes)
            << false << 64 << alone << paperOut.arg(QStringLiteral("The return check"));
        QTest::addRow("return, a wrong sum, its repeat %s", comes)
            << false << 57 << alone
            << "The return check was not printed: the fiscal register refused to register the return: WrongSum.";
    }
}

// The register refuses a close and says so twice: the close is told as
// refused in the register's words, the receipt left open is cancelled, and
// the document stays due, a sale's receipt as a refund's return check.
void PrintOnFaRegisterTest::refusedCloseSaidTwice()
{
    QFETCH(bool, sale);
    QFETCH(int, refusal);
    QFETCH(bool, alone);
    QFETCH(QString, told);
    const SimulatedKitRegister::State before = m_register->state();
    QVERIFY(m_files.exec(QStringLiteral("base"),
                         QStringLiteral("INSERT INTO payTransaction (ptId, userId, stateId, onlyCheck, toPay, "
                                        "providerId, receiptDue) VALUES (%1, %2, '%3', 0, 19.99, 'water', %4)")
                             .arg(duePaymentId)
                             .arg(operatorId)
                             .arg(sale ? QStringLiteral("PsComplete") : QStringLiteral("PsReturned"))
                             .arg(sale ? 1 : 0)));
    if (!sale)
        QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("INSERT INTO refundReturn (ptId, userId, printed) "
                                                                    "VALUES (%1, %2, 0)")
                                                         .arg(duePaymentId)
                                                         .arg(operatorId)));
    if (refusal == 64)
        m_register->changeState([](SimulatedKitRegister::State& s) { s.paperLeft = 0; });
    else
        m_register->script(CloseCheck, Kit::Reply::error(refusal));
    m_register->repeatAnswer(CloseCheck, SessionInfo, 1);
    // The counter read after the close gets its own answer only with the
    // next read's.
    if (alone)
        m_records->inClose = [this] { m_register->holdAnswer(SessionInfo, SessionInfo, 1); };
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(sale, QStringLiteral("19.99"), duePaymentId));

    QStringList messages;
    for (const QList<QVariant>& signal : notPrinted)
        messages << signal.first().toString();
    QCOMPARE(messages, QStringList{told});
    QVERIFY(m_records->stored.isEmpty());
    QCOMPARE(m_records->fiscalCheckOutcome(duePaymentId, operatorId).state, FiscalCheckOutcome::NoRecord);
    QCOMPARE(m_register->state().receiptNumber, before.receiptNumber);
    QCOMPARE(m_register->state().currentDocument, 0);
    QVERIFY(m_register->receipts().isEmpty());
    QCOMPARE(sentSinceOpening().count(Cancel), 1);
    QVERIFY(sale ? m_records->isReceiptNotPrinted(duePaymentId, operatorId)
                 : m_records->isReturnNotPrinted(duePaymentId, operatorId));

    m_records->inClose = nullptr;
    m_register->changeState([](SimulatedKitRegister::State& s) {
        s.printerStatus = 0;
        s.paperLeft = -1;
    });
    aSecondLater();
    nextSaleIsTrue();
}

// A payment paid in an earlier run, its receipt due, is printed from its
// details after the program started again, knowing nothing of its
// customer: the register refuses the line with the payer's name, and the
// device log shows that line's frame with neither the payer nor the
// account in it, as text or as their bytes; the caption beside stays.
void PrintOnFaRegisterTest::dueReceiptOfAnEarlierRunLogsNoPayer()
{
    const QString account = QStringLiteral("45778129");
    const QString payer = QStringLiteral("Кравцова Лидия Ивановна");
    QTemporaryDir home;
    QDir folder(home.path());
    QVERIFY(folder.mkpath(QStringLiteral("app")) && folder.mkpath(QStringLiteral("templates/ru")));
    QFile receiptTemplate(folder.filePath(QStringLiteral("templates/ru/check_payment.tmp")));
    QVERIFY(receiptTemplate.open(QIODevice::WriteOnly));
    QVERIFY(receiptTemplate.write(QStringLiteral("%%fieldList%%\nИтого: %%amount%%\n").toUtf8()) > 0);
    receiptTemplate.close();
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.filePath(QStringLiteral("app"))));
    qint64 due = 0;
    const auto leave = qScopeGuard([this, &current, &due] {
        QDir::setCurrent(current);
        const QString drop = QStringLiteral("DELETE FROM payTransaction WHERE ptId = %1 AND userId = %2");
        m_files.exec(QStringLiteral("base"), drop.arg(due).arg(operatorId));
    });

    QVERIFY(ServiceSetup::addOperator(m_records.data(), operatorId) && m_records->setActiveUser(operatorId));
    Provider water = ServiceSetup::provider(QStringLiteral("water"), {QStringLiteral("default")});
    Field payerField;
    payerField.name = QStringLiteral("payer");
    payerField.caption = QStringLiteral("Payer");
    payerField.type = QStringLiteral("text");
    water.appendField(payerField);
    QVERIFY(ServiceSetup::storeCatalogue(m_records.data(), {water}));
    Payment paid;
    paid.userId = operatorId;
    paid.provider = water;
    paid.provider.setFieldValue(QStringLiteral("account"), account);
    paid.provider.setFieldValue(QStringLiteral("payer"), payer);
    paid.amount = 19.99;
    paid.stateId = PaymentStateCode::PsComplete;
    paid.receiptDue = true;
    due = m_records->addPayment(paid);
    QVERIFY(due > 0);

    CustomerValues::nextClient();
    TestSupport::forgetTheRunBefore();
    restart();
    QVERIFY(m_records->setActiveUser(operatorId));
    QCOMPARE(Log4Qt::PersonalData::mask(payer + QLatin1Char(' ') + account), payer + QLatin1Char(' ') + account);

    m_register->script(AddToBuffer, Kit::Reply::answer(0, QByteArray()));
    m_register->script(AddToBuffer, Kit::Reply::error(64));
    const auto printService = QSharedPointer<PrintService>::create();
    PaymentService payments(m_records.data(), printService,
                            QSharedPointer<ProviderRepository>::create(m_records.data()),
                            QSharedPointer<OperationFlowManager>::create(m_records.data()));
    QSignalSpy notPrinted(printService.data(), &PrintService::receiptNotPrinted);
    Log4Qt::Logger* deviceLogger = Log4Qt::Logger::logger(QStringLiteral("DeviceCore"));
    const auto deviceLog = QSharedPointer<Log4Qt::MemoryAppender>::create();
    deviceLogger->addAppender(deviceLog);
    payments.printDueReceipt(due, operatorId);
    deviceLogger->removeAppender(deviceLog);

    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(sentSinceOpening().mid(0, 4), (QList<quint8>{BeginCheck, AddToBuffer, AddToBuffer, Cancel}));
    const QString lines = deviceLog->lines().join(QLatin1Char('\n'));
    // As the register's code page writes the text.
    const auto bytesOf = [](const QString& text) {
        return QString::fromLatin1(QTextCodec::codecForName("IBM 866")->fromUnicode(text).toHex(' ').toUpper());
    };
    for (const QString& value :
         {QStringLiteral("Кравцова"), QStringLiteral("Лидия"), QStringLiteral("Ивановна"), account}) {
        QVERIFY2(!lines.contains(value, Qt::CaseInsensitive) && !lines.contains(bytesOf(value)),
                 qPrintable(value + QStringLiteral(" in:\n") + lines));
    }
    const QStringList request = deviceLog->lines().filter(QStringLiteral("Error request: "));
    QCOMPARE(request.size(), 1);
    QVERIFY2(request.first().contains(bytesOf(QStringLiteral("Payer: "))
                                      + QStringLiteral(" ** ** ** ** ** ** ** ** 20 ** ** ** ** ** 20")),
             qPrintable(request.first()));
}

// The counter read before a close gets no answer in its wait, and its answer
// comes late, alone in the read of the next receipt's fiscal storage status:
// taken there in doubt, it makes the next receipt's own counter answer,
// alike to it, no repeat. That receipt and the ones after it print without a
// wait, each recorded with the number it printed, and the register keeps no
// receipt open.
void PrintOnFaRegisterTest::lateCounterAnswerAloneInNextStorageRead()
{
    const int lastReceipt = m_register->state().receiptNumber;
    const int waits = m_line->waitsRunOut;
    arrangeLateAnswer(SessionInfo, FiscalStorage, true);
    PrintService service;
    QSignalSpy log(m_printer.data(), &DeviceCore::AbstractDevice::logMessage);
    const QList<qint64> payments{paymentId, nextPaymentId, 79, 80};

    const QList<QStringList> told = salesOf(service, payments);

    LateAnswer::clear(*m_line);
    QCOMPARE(told, (QList<QStringList>{{"The receipt was not printed: the fiscal register stopped answering."},
                                       {},
                                       {},
                                       {}}));
    QCOMPARE(m_register->answersHeldBack(), 0);
    QCOMPARE(m_line->waitsRunOut, waits + 1);
    recordsAreThePaper(payments, told, lastReceipt);
    QStringList lines;
    for (const QList<QVariant>& line : log)
        lines << line.first().toString();
    QVERIFY(!lines.filter(QStringLiteral("Took the answer, though it may be an earlier request's")).isEmpty());
    QCOMPARE(lines.filter(QStringLiteral("Dropped a repeated answer")), QStringList());
}

// A slip's print is refused, its lines left in the register's buffer; a
// counter read then gets no answer in its wait, and its answer comes late,
// alone in the next sale's first fiscal storage read, where it reads as a
// document open. Taken in doubt, it tells nothing of the document: the sale
// still empties the buffer first, and its receipt holds its own lines only.
void PrintOnFaRegisterTest::storageAnswerInDoubtKeepsSlipLinesOut()
{
    m_register->script(PrintBuffer, Kit::Reply::error(64));
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    service.printReceipt(slipOfPaymentOne());
    QCOMPARE(notPrinted.count(), 1);

    arrangeLateAnswer(SessionInfo, FiscalStorage, true);
    int session = 0;
    int document = 0;
    QVERIFY(!m_printer.dynamicCast<DeviceCore::FiscalPrinterDevice>()->getCheckInfo(session, document));
    aSecondLater();
    nextSaleIsTrue();
    LateAnswer::clear(*m_line);
    QCOMPARE(m_register->answersHeldBack(), 0);
}

void PrintOnFaRegisterTest::documentsAfterOneLateAnswer_data()
{
    // The request whose answer comes late, after its wait ran out, and the
    // one in whose read it comes: the first of that command after it.
    QTest::addColumn<quint8>("late");
    QTest::addColumn<quint8>("landsIn");
    // Alone in that read, the request's own answer coming later; else just
    // before it.
    QTest::addColumn<bool>("alone");
    // Every request a sale sends; the run's first also empties the print
    // buffer with a receipt it cancels.
    const QList<QPair<quint8, const char*>> sale{
        {GetStatus, "status"},       {FiscalStorage, "storage status"}, {BeginCheck, "opening"},
        {AddToBuffer, "text line"},  {CheckPosition, "item"},           {AgentData, "agent data"},
        {PaymentData, "payment"},    {SessionInfo, "counter"},          {TotalSumm, "cash"},
        {CloseCheck, "close"}};
    const QList<QPair<quint8, const char*>> lateOnes = QList<QPair<quint8, const char*>>{{Cancel, "cancel"}} + sale;
    for (const auto& late : lateOnes) {
        for (const auto& landsIn : sale) {
            for (const bool alone : {true, false}) {
                QTest::addRow("%s late, in the %s's read, %s", late.second, landsIn.second,
                              alone ? "alone" : "before its answer")
                    << late.first << landsIn.first << alone;
            }
        }
    }
}

// Whichever request's answer comes late, in whichever later request's read:
// the sale it was sent in prints or is told not printed as the register
// left it, every sale after it prints without a wait, each receipt is
// recorded with the number it printed, and the register keeps no receipt
// open.
void PrintOnFaRegisterTest::documentsAfterOneLateAnswer()
{
    QFETCH(quint8, late);
    QFETCH(quint8, landsIn);
    QFETCH(bool, alone);
    const int lastReceipt = m_register->state().receiptNumber;
    const int waits = m_line->waitsRunOut;
    arrangeLateAnswer(late, landsIn, alone);
    PrintService service;
    QSignalSpy settled(&service, &PrintService::fiscalCheckSettled);
    const QList<qint64> payments{paymentId, nextPaymentId, 79};

    const QList<QStringList> told = salesOf(service, payments);

    LateAnswer::clear(*m_line);
    QCOMPARE(m_register->answersHeldBack(), 0);
    QCOMPARE(m_line->waitsRunOut, waits + 1);
    QVERIFY(told.first().size() <= 1);
    QCOMPARE(told.mid(1), (QList<QStringList>{{}, {}}));
    QCOMPARE(settled.count(), 0);
    recordsAreThePaper(payments, told, lastReceipt);
}

QTEST_MAIN(PrintOnFaRegisterTest)
#include "tst_printonfaregister.moc"
