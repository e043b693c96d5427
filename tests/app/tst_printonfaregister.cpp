#include "printservice.h"
#include "serialprintersetup.h"

#include <support/fakedatabase.h>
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
    AddToBuffer = 0x64,
    PrintBuffer = 0x65
};

const int operatorId = 5;
const qint64 paymentId = 77;

const QString receiptText = QStringLiteral("City water\nAccount: 123456\nTotal: 19.99");

PrintablePaymentReceipt fiscalReceipt(bool isSale, const QString& amount)
{
    PrintablePaymentReceipt receipt;
    receipt.providerName = QStringLiteral("City water");
    receipt.amount = amount;
    receipt.text = receiptText;
    receipt.isFiscal = true;
    receipt.toDevice = true;
    receipt.isSale = isSale;
    receipt.customerPhoneOrEmail = QStringLiteral("+79161234567");
    receipt.paymentId = paymentId;
    receipt.userId = operatorId;
    return receipt;
}

// Keeps the fiscal records the print service stores: payment, operator,
// session and document.
class FiscalRecords : public TestSupport::FakeDatabase
{
public:
    QList<QList<qint64>> stored;

    bool addFiscalPayment(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber) override
    {
        stored.append({ptId, userId, sessionNumber, documentNumber});
        return true;
    }
};

} // namespace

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
    void failedTextLineCancelsCheck();
    void silentRegisterStopsAtFirstTimeOut();

private:
    QList<quint8> sent() const { return m_register->commands(); }
    void setAnswerWait(int msecs);

    QTemporaryDir m_home;
    QSharedPointer<IniSetting> m_settings;
    QSharedPointer<FiscalRecords> m_records;
    PtyPair m_pty;
    QScopedPointer<SimulatedKitRegister> m_register;
    QSharedPointer<DeviceCore::PrinterDevice> m_printer;
};

void PrintOnFaRegisterTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("TELLARY_HOME", m_home.path().toLocal8Bit());
    m_settings.reset(new IniSetting);
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);
    QVERIFY(m_settings->storeValue(SettingKey::AgentPhone, QStringLiteral("+74950000001")));
    m_records.reset(new FiscalRecords);
    InstanceHolder::instance()->put(QStringLiteral("database"), m_records);

    QVERIFY(m_pty.isValid());
    m_register.reset(new SimulatedKitRegister(m_pty));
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
}

void PrintOnFaRegisterTest::setAnswerWait(int msecs)
{
    QVERIFY(m_printer->setProperty("answerWait", msecs));
}

void PrintOnFaRegisterTest::cleanupTestCase()
{
    DeviceCore::DevicesManager::instance()->setDefaultPrinter({});
    DeviceCore::DevicesManager::instance()->disableAll();
    QCOMPARE(m_register->badFrames(), 0);
}

void PrintOnFaRegisterTest::sale()
{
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
}

void PrintOnFaRegisterTest::saleReturn()
{
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);
    service.printReceipt(fiscalReceipt(false, QStringLiteral("333333.33")));
    QCOMPARE(notPrinted.count(), 0);

    QCOMPARE(sent(), (QList<quint8>{GetStatus, FiscalStorage, FiscalStorage, BeginCheck, AddToBuffer, AddToBuffer,
                                    AddToBuffer, CheckPosition, AgentData, PaymentData, CloseCheck}));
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
    const int issued = m_register->state().documentNumber + 1;
    const int session = m_register->state().sessionNumber;
    setAnswerWait(300);
    m_register->injectFault(CloseCheck, fault);
    // A late answer arrives while the register is waited for once more.
    const QMetaObject::Connection late =
        connect(m_printer.data(), &DeviceCore::AbstractDevice::logMessage, this, [this](const QString& line) {
            if (line == QLatin1String("No answer yet, waiting for a late one"))
                m_register->deliverLateAnswers();
        });
    QVERIFY(late);
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));
    disconnect(late);

    QCOMPARE(notPrinted.count(), 0);
    QCOMPARE(m_records->stored, (QList<QList<qint64>>{{paymentId, operatorId, session, issued}}));
    QCOMPARE(m_register->state().documentNumber, issued);
    QVERIFY(!sent().contains(Cancel));
    // No error notice follows the valid receipt.
    QCOMPARE(m_register->bufferedLines(), (QList<QByteArray>{"City water", "Account: 123456", "Total: 19.99"}));
}

void PrintOnFaRegisterTest::refusedCloseStoresNoRecord()
{
    const int lastDocument = m_register->state().documentNumber;
    m_register->script(CloseCheck, Kit::Reply::error(91));
    PrintService service;
    QSignalSpy notPrinted(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(fiscalReceipt(true, QStringLiteral("19.99")));

    QCOMPARE(notPrinted.count(), 1);
    QCOMPARE(notPrinted.first().first().toString(),
             QStringLiteral("The receipt was not printed: the fiscal register could not close the check."));
    QVERIFY(m_records->stored.isEmpty());
    QCOMPARE(m_register->state().documentNumber, lastDocument);
    QCOMPARE(m_register->state().currentDocument, 0);
    QVERIFY(sent().contains(Cancel));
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

QTEST_MAIN(PrintOnFaRegisterTest)
#include "tst_printonfaregister.moc"
