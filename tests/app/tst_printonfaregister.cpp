#include "printservice.h"
#include "serialprintersetup.h"

#include <dbworker/dbfixture.h>
#include <dbworker/sqlitewrk.h>
#include <support/ptypair.h>
#include <support/simulatedkitregister.h>

#include <common/instanceholder.h>
#include <devicecore/fiscalprinterdevice.h>
#include <portcore/portsfactory.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Kit = SimulatedKitRegister;

namespace {

enum Command : quint8 {
    GetStatus = 0x01,
    FiscalStorage = 0x08,
    Cancel = 0x10,
    SessionInfo = 0x20,
    BeginCheck = 0x23,
    CloseCheck = 0x24,
    CheckPosition = 0x2B,
    AgentData = 0x2C,
    PaymentData = 0x2D,
    Cut = 0x62,
    AddToBuffer = 0x64,
    PrintBuffer = 0x65
};

const int operatorId = 5;
const qint64 paymentId = 77;
// The next customer's.
const qint64 nextPaymentId = 78;

const QString receiptText = QStringLiteral("City water\nAccount: 123456\nTotal: 19.99");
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

// The program stops dead where the test says: nothing after it runs.
struct Killed
{
};

// The program's database worker on the test's files, listing the fiscal
// records the print service stores (payment, operator, session and
// document), and refusing them when told. It notes what the register had
// been sent when a check was kept as unknown, and has the program killed
// as a check is kept ("keep", once it is stored) or as a closed one is
// about to be recorded ("record").
class FiscalRecords : public SQLiteWrk
{
public:
    QList<QList<qint64>> stored;
    bool accepts = true;
    bool keepsUnknown = true;
    QString killedAt;
    const SimulatedKitRegister* line = nullptr;
    QList<quint8> sentWhenKept;

    bool addFiscalPayment(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber) override
    {
        if (!accepts)
            return false;
        stored.append({ptId, userId, sessionNumber, documentNumber});
        return SQLiteWrk::addFiscalPayment(ptId, userId, sessionNumber, documentNumber);
    }
    bool addUnknownFiscalCheck(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 lastReceipt) override
    {
        if (!keepsUnknown)
            return false;
        sentWhenKept = line ? line->commands() : QList<quint8>();
        const bool kept = SQLiteWrk::addUnknownFiscalCheck(ptId, userId, sessionNumber, lastReceipt);
        if (killedAt == QLatin1String("keep"))
            throw Killed();
        return kept;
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
    void closeNotKeptIsNotSent();

private:
    QList<quint8> sent() const { return m_register->commands(); }
    void setAnswerWait(int msecs);
    // The program starts again: the register's driver knows nothing of what
    // it did before.
    void restartRegister();
    // A sale of payment 77 whose close the register does not confirm.
    void leaveCheckUnknown(const QString& close);
    // The next customer's sale on a register that works: issued, recorded
    // with the next receipt number, and its receipt holds its own lines
    // only. Nothing but the lines held from before is printed ahead of it,
    // and the operator is told nothing but how the register settled the
    // checks it had left unknown.
    void nextSaleIsTrue(const QStringList& settled = {}, const QList<QList<QByteArray>>& heldLines = {});
    // The program starts again: a new driver state and a new connection to
    // the same database files.
    void restart();

    DbFixture m_files;
    QSharedPointer<IniSetting> m_settings;
    QSharedPointer<FiscalRecords> m_records;
    PtyPair m_pty;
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
    const QSharedPointer<PortSystem::AbstractPort> port =
        PortSystem::PortsFactory::createSerialPort(QStringLiteral("ttyKIT"), m_pty.slavePath());
    m_printer = SerialPrinterSetup::loadDefaultPrinter(*m_settings, QStringLiteral("faregister"), port,
                                                       PortSystem::Baud115200, PortSystem::NoFlowControl);
    QVERIFY(m_printer);
    QCOMPARE(m_printer->deviceName(), QStringLiteral("TERMINAL-FA"));
    QVERIFY(m_printer.dynamicCast<DeviceCore::FiscalPrinterDevice>());
    QCOMPARE(PrintService().defaultPrinterKind(), 2);
}

void PrintOnFaRegisterTest::init()
{
    // Each receipt meets the register's status afresh.
    QVERIFY(QMetaObject::invokeMethod(m_printer.data(), "forgetKktStatus"));
    setAnswerWait(20000);
    m_register->setSilent(false);
    m_register->changeState([](SimulatedKitRegister::State& s) {
        s.printerStatus = 0;
        s.currentDocument = 0;
    });
    m_register->clearLog();
    m_records->stored.clear();
    m_records->accepts = true;
    m_records->keepsUnknown = true;
    m_records->killedAt.clear();
    QVERIFY(m_files.exec(QStringLiteral("base"),
                         QStringLiteral("DELETE FROM fiscalPayment; DELETE FROM fiscalOutcome")));
}

void PrintOnFaRegisterTest::setAnswerWait(int msecs)
{
    QVERIFY(m_printer->setProperty("answerWait", msecs));
}

void PrintOnFaRegisterTest::restartRegister()
{
    m_printer->disable();
    QVERIFY(m_printer->enable());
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

    QCOMPARE(sent(), (QList<quint8>{GetStatus, FiscalStorage, FiscalStorage, BeginCheck, AddToBuffer, AddToBuffer,
                                    AddToBuffer, CheckPosition, AgentData, PaymentData, SessionInfo, CloseCheck}));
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
    // Kept with the payment before the close went, then recorded in its
    // place: the payment looks as any other.
    QCOMPARE(m_records->sentWhenKept.mid(m_records->sentWhenKept.indexOf(PaymentData)),
             (QList<quint8>{PaymentData, SessionInfo}));
    QCOMPARE(m_records->stored, (QList<QList<qint64>>{{paymentId, operatorId, 7, issued}}));
    QCOMPARE(m_records->fiscalCheckOutcome(paymentId, operatorId).state, FiscalCheckOutcome::NoRecord);
}

void PrintOnFaRegisterTest::saleReturn()
{
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    service.printReceipt(fiscalReceipt(false, QStringLiteral("333333.33")));
    QCOMPARE(notPrinted.count(), 0);

    QCOMPARE(sent(), (QList<quint8>{GetStatus, FiscalStorage, FiscalStorage, BeginCheck, AddToBuffer, AddToBuffer,
                                    AddToBuffer, CheckPosition, AgentData, PaymentData, SessionInfo, CloseCheck}));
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
    QVERIFY(!sent().contains(Cancel));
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
             QStringLiteral("The receipt was not printed: the fiscal register could not close the check."));
    QVERIFY(m_records->stored.isEmpty());
    QCOMPARE(m_register->state().receiptNumber, lastReceipt);
    QCOMPARE(m_register->state().currentDocument, 0);
    // The counter showed the register did not close it all the same.
    QCOMPARE(sent().mid(sent().indexOf(CloseCheck)), (QList<quint8>{CloseCheck, SessionInfo, Cancel, AddToBuffer,
                                                                    AddToBuffer, AddToBuffer, AddToBuffer,
                                                                    PrintBuffer, Cut}));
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
    QCOMPARE(sent().mid(sent().indexOf(BeginCheck), 4), (QList<quint8>{BeginCheck, AddToBuffer, AddToBuffer, Cancel}));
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
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The receipt was not printed: the printer does not answer."));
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

void PrintOnFaRegisterTest::nextSaleIsTrue(const QStringList& settled, const QList<QList<QByteArray>>& heldLines)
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
    QVERIFY(m_records->unknownFiscalChecks().isEmpty());
    QCOMPARE(m_register->receipts(), QList<QList<QByteArray>>{receiptLines});
    // No blank slip of a lost receipt's buffer.
    QCOMPARE(m_register->printouts(), heldLines);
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
    QTest::newRow("numbers, damaged") << QList<FaultAt>{counterDamaged} << true << true
                                      << QList<quint8>{SessionInfo, CloseCheck} << QString();
    QTest::newRow("numbers, a frame start in noise") << QList<FaultAt>{{SessionInfo, Fault::MarkerInNoise}} << true
                                                     << true << QList<quint8>{CloseCheck} << QString();
    // The print service's read gives up; the register's own before the
    // close gets the counter.
    QTest::newRow("numbers, damaged three times")
        << QList<FaultAt>{counterDamaged, counterDamaged, counterDamaged} << true << true
        << QList<quint8>{SessionInfo, SessionInfo, SessionInfo, CloseCheck} << QString();
    // Without the counter no close is sent.
    QTest::newRow("numbers, damaged throughout")
        << QList<FaultAt>{counterDamaged, counterDamaged, counterDamaged, counterDamaged, counterDamaged,
                          counterDamaged}
        << false << false
        << QList<quint8>{SessionInfo, SessionInfo, SessionInfo, SessionInfo, SessionInfo} + notice << notClosed;
    QTest::newRow("close, late") << QList<FaultAt>{{CloseCheck, Fault::LateAnswer}} << true << true
                                 << QList<quint8>{SessionInfo} << QString();
    QTest::newRow("close, lost") << QList<FaultAt>{{CloseCheck, Fault::LostAnswer}} << true << true
                                 << QList<quint8>{SessionInfo} << QString();
    QTest::newRow("close, damaged") << QList<FaultAt>{{CloseCheck, Fault::DamagedAnswer}} << true << true
                                    << QList<quint8>{SessionInfo} << QString();
    QTest::newRow("close, a frame start in noise")
        << QList<FaultAt>{{CloseCheck, Fault::MarkerInNoise}} << true << true << nothing << QString();
    QTest::newRow("close, refused though carried out")
        << QList<FaultAt>{{CloseCheck, Fault::FailureStatus}} << true << true << QList<quint8>{SessionInfo}
        << QString();
    QTest::newRow("close, power lost") << QList<FaultAt>{{CloseCheck, Fault::PowerLost}} << false << false
                                       << QList<quint8>{SessionInfo} + notice << notClosed;

    // Two faults in one sale.
    QTest::newRow("numbers damaged, then the close lost")
        << QList<FaultAt>{counterDamaged, {CloseCheck, Fault::LostAnswer}} << true << true
        << QList<quint8>{SessionInfo, CloseCheck, SessionInfo} << QString();
    QTest::newRow("close lost, its counter damaged once")
        << QList<FaultAt>{{CloseCheck, Fault::LostAnswer}, counterAsIs, counterDamaged} << true << true
        << QList<quint8>{SessionInfo, SessionInfo} << QString();
    QTest::newRow("close refused though carried out, its counter damaged once")
        << QList<FaultAt>{{CloseCheck, Fault::FailureStatus}, counterAsIs, counterDamaged} << true << true
        << QList<quint8>{SessionInfo, SessionInfo} << QString();
    // Nothing proves the outcome: neither a cancel nor a notice goes under
    // a receipt that may be valid.
    QTest::newRow("close lost, its counter damaged throughout")
        << QList<FaultAt>{{CloseCheck, Fault::LostAnswer}, counterAsIs, counterDamaged, counterDamaged,
                          counterDamaged}
        << true << false << QList<quint8>{SessionInfo, SessionInfo, SessionInfo} << mayBeIssued;
    QTest::newRow("close lost, its counter lost")
        << QList<FaultAt>{{CloseCheck, Fault::LostAnswer}, counterAsIs, {SessionInfo, Fault::LostAnswer}} << true
        << false << QList<quint8>{SessionInfo} << mayBeIssued;
    QTest::newRow("close, power lost, its counter damaged throughout")
        << QList<FaultAt>{{CloseCheck, Fault::PowerLost}, counterAsIs, counterDamaged, counterDamaged,
                          counterDamaged}
        << false << false << QList<quint8>{SessionInfo, SessionInfo, SessionInfo} << mayBeIssued;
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
    const QList<quint8> commands = sent();
    const quint8 step = faults.first().command;
    QCOMPARE(commands.mid(commands.indexOf(step, commands.indexOf(BeginCheck)) + 1), after);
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
                           : QStringLiteral("The fiscal check of payment No. 77 was not issued: it can be printed "
                                            "again."));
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
    QTest::newRow("database refuses") << QList<FaultAt>() << 1;
    QTest::newRow("database refuses a check the counter proved")
        << QList<FaultAt>{{CloseCheck, Kit::Fault::LostAnswer}} << 2;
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
    QCOMPARE(sent().count(Cancel), 1);
    nextSaleIsTrue({},
                   {{"----------------", "Error create KKT receipt:", "\"WrongStatePrinter\"", "----------------"}});
    QVERIFY(sent().indexOf(PrintBuffer) < sent().indexOf(BeginCheck));
}

void PrintOnFaRegisterTest::leaveCheckUnknown(const QString& close)
{
    setAnswerWait(600);
    if (close == QLatin1String("never taken"))
        m_register->script(CloseCheck, Kit::Reply::silence());
    else
        m_register->injectFault(CloseCheck, close == QLatin1String("power lost") ? Kit::Fault::PowerLost
                                                                                  : Kit::Fault::LostAnswer);
    // The counter is read for the numbers before the close, then comes
    // damaged every time it is read after it.
    m_register->injectFault(SessionInfo, Kit::Fault::None);
    for (int i = 0; i < 3; ++i)
        m_register->injectFault(SessionInfo, Kit::Fault::DamagedAnswer);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 1);
    QVERIFY(notPrinted.first().first().toString().startsWith(
        QStringLiteral("The fiscal check of payment No. 77 may have been issued")));
    QCOMPARE(m_records->fiscalCheckOutcome(paymentId, operatorId).state, FiscalCheckOutcome::Unknown);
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
        told = QStringLiteral("The fiscal check of payment No. 77 was not issued: it can be printed again.");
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
    QTest::newRow("item late") << QList<FaultAt>{{CheckPosition, Kit::Fault::AnswerWithNext}} << false << true;
    QTest::newRow("agent data lost") << QList<FaultAt>{{AgentData, Kit::Fault::LostAnswer}} << false << true;
    QTest::newRow("payment late") << QList<FaultAt>{{PaymentData, Kit::Fault::AnswerWithNext}} << false << true;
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
    QVERIFY(!sent().contains(Cancel));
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
    // Where the program is killed: as the check is kept before its close
    // (the close never reaches the register), or once the register closed
    // it, before it is recorded.
    QTest::addColumn<QString>("killedAt");
    QTest::addColumn<bool>("issued");
    QTest::addColumn<QString>("told");
    QTest::newRow("before the close") << "keep" << false
                                      << "The fiscal check of payment No. 77 was not issued: it can be printed again.";
    QTest::newRow("after the close") << "record" << true << "The fiscal check of payment No. 77 was issued.";
}

void PrintOnFaRegisterTest::killedSaleSettledAtStartUp()
{
    QFETCH(QString, killedAt);
    QFETCH(bool, issued);
    QFETCH(QString, told);
    const int lastReceipt = m_register->state().receiptNumber;
    m_records->killedAt = killedAt;
    {
        PrintService service;
        QVERIFY_EXCEPTION_THROWN(service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99"))), Killed);
    }
    QCOMPARE(m_register->state().receiptNumber, lastReceipt + (issued ? 1 : 0));
    QCOMPARE(m_register->state().currentDocument, issued ? 0 : 4);

    restart();
    QCOMPARE(m_records->fiscalCheckOutcome(paymentId, operatorId).state, FiscalCheckOutcome::Unknown);
    m_register->clearLog();
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    QSignalSpy settlements(&service, &PrintService::fiscalCheckSettled);
    service.settleFiscalChecks();

    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(settlements.count(), 1);
    QCOMPARE(settlements.first().first().toString(), told);
    QCOMPARE(m_register->state().currentDocument, 0);
    QCOMPARE(sent().count(Cancel), issued ? 0 : 1);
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

void PrintOnFaRegisterTest::closeNotKeptIsNotSent()
{
    const int lastReceipt = m_register->state().receiptNumber;
    m_records->keepsUnknown = false;
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The receipt was not printed: the fiscal check could not be stored with the payment "
                            "before its close."));
    QVERIFY(!sent().contains(CloseCheck));
    QCOMPARE(m_register->state().receiptNumber, lastReceipt);
    QCOMPARE(m_register->state().currentDocument, 0);
    QVERIFY(m_records->stored.isEmpty());
    QCOMPARE(m_records->fiscalCheckOutcome(paymentId, operatorId).state, FiscalCheckOutcome::NoRecord);
    m_records->keepsUnknown = true;
    nextSaleIsTrue();
}

QTEST_MAIN(PrintOnFaRegisterTest)
#include "tst_printonfaregister.moc"
