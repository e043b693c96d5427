/*
 * Tests the PrinterDevice base class through a small subclass whose enable() can be told when to
 * succeed. The scan and connection tests put a serial port into the printer, run the base method
 * and read back which rates were probed, how often disable() ran and how the port was left. The
 * text tests pass a code or marked-up text and compare the answer. Log lines are collected by an
 * appender that init() attaches to the DeviceCore logger and cleanup() removes, so each test
 * starts with an empty log.
 */
#include <devicecore/printerdevice.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <portcore/activexport.h>
#include <portcore/nullport.h>
#include <portcore/qserialportwrapper.h>

#include <QtTest>

using namespace DeviceCore;

namespace {

// A printer whose enable() answers only at one baud rate and records the
// rates it was tried at.
class ProbePrinter : public PrinterDevice
{
public:
    // The name comes back in the results: toString() begins with "Probe" and testPrint() prints
    // "I'am Probe".
    ProbePrinter() { m_deviceName = QStringLiteral("Probe"); }

    QHash<int, QString> supportedModels() override { return {}; }
    void setModel(int) override {}
    QString firmwareVersion() override { return QString(); }
    PrinterStates queryPrinterState() override { return PrinterStates(); }

    // Reads the rate from the port at the moment of the probe, so tried shows what the scan had
    // set before it called. Without a serial port the rate counts as 0.
    bool enable() override
    {
        auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(port().data());
        const int rate = serial ? serial->baudRate() : 0;
        tried << rate;
        ++enableCount;
        // enableCount is already raised here, so stopAtAttempt = 2 asks for the stop inside the
        // second probe. The default 0 matches no attempt, as the count is at least 1.
        if (stopAtAttempt == enableCount)
            stopScanOnCurrentPort();
        m_isEnable = rate == answeringRate;
        return m_isEnable;
    }
    void disable() override
    {
        ++disableCount;
        m_isEnable = false;
    }
    // Text and cuts go into one list, which lets a test compare their order as well as their
    // content.
    bool printString(QString string) override
    {
        calls << QStringLiteral("print:") + string;
        return true;
    }
    bool cut() override
    {
        calls << QStringLiteral("cut");
        return true;
    }
    bool feed() override { return true; }

    // Left at 0, no real baud rate matches and each probe of a serial port fails.
    int answeringRate = 0;
    int stopAtAttempt = 0;
    int enableCount = 0;
    int disableCount = 0;
    QList<int> tried;
    QStringList calls;
};

} // namespace

class PrinterDeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void toStringNamesNullPort();
    void nullPortIsNeverLeftEmpty();
    void scanTriesRatesInOrder();
    void scanLeavesPortAtLastRateWhenNothingAnswers();
    void scanNeedsSerialPort();
    void stopEndsScanAfterCurrentProbe();
    void earlierStopDoesNotAffectNextScan();
    void tryConnectLogsAndDisables_data();
    void tryConnectLogsAndDisables();
    void replaceFormatToCommand_data();
    void replaceFormatToCommand();
    void errorTexts();
    void stateTexts();
    void fullStateDescription();
    void interlinearIntervalRange();
    void testPrint();

private:
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

// QtTest runs this before each test function and each data row, so message lists can be compared
// whole.
void PrinterDeviceTest::init()
{
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_log);
    // construction() reads debug messages, which a higher logger level would drop.
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->setLevel(Log4Qt::Level::ALL_INT);
}

// The logger is found by name and outlives the test; an appender left on it would go on collecting
// the messages of later tests.
void PrinterDeviceTest::cleanup()
{
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_log);
}

// The printer lives in an inner block because the "Deleted" line is logged by its destruction,
// which has to happen before the messages are read.
void PrinterDeviceTest::construction()
{
    {
        ProbePrinter printer;
        QCOMPARE(printer.deviceType(), AbstractDevice::Printer);
        QCOMPARE(printer.deviceTypeText(), QStringLiteral("Printer"));
        QCOMPARE(printer.lastPrinterError(), PrinterDevice::NoneError);
        QVERIFY(!printer.isEnable());
        QCOMPARE(printer.port()->name(), QStringLiteral("NullPort)"));
    }
    const QStringList debug = m_log->messages(Log4Qt::Level::DEBUG_INT);
    QVERIFY(debug.contains(QStringLiteral("AbstractDevice: I'am Created")));
    QVERIFY(debug.contains(QStringLiteral("AbstractDevice: I'am Deleted")));
}

void PrinterDeviceTest::toStringNamesNullPort()
{
    ProbePrinter printer;
    // The form is device name, port name, then the port settings in parentheses. The null port's
    // name itself ends in a parenthesis and its settings are empty, which gives "NullPort)()".
    QCOMPARE(printer.toString(), QStringLiteral("Probe - NullPort)()"));
    auto port = QSharedPointer<PortSystem::QSerialPortWrapper>::create(QStringLiteral("COM3"));
    printer.setPort(port);
    QCOMPARE(printer.toString(), QStringLiteral("Probe - COM3(%1)").arg(port->settingsToString()));
}

// An empty pointer passed to setPort() is replaced by a null port, so callers can use port()
// without testing it first.
void PrinterDeviceTest::nullPortIsNeverLeftEmpty()
{
    ProbePrinter printer;
    printer.setPort(QSharedPointer<PortSystem::AbstractPort>());
    QVERIFY(printer.port());
    QCOMPARE(printer.port()->name(), QStringLiteral("NullPort)"));
}

void PrinterDeviceTest::scanTriesRatesInOrder()
{
    ProbePrinter printer;
    // 38400 is the last rate tried, so this scan goes through the whole list and fixes its order.
    printer.answeringRate = 38400;
    auto port = QSharedPointer<PortSystem::QSerialPortWrapper>::create(QStringLiteral("COM3"));
    printer.setPort(port);

    QVERIFY(printer.scanOnCurrentPort());
    QCOMPARE(printer.tried, (QList<int>{19200, 115200, 57600, 4800, 9600, 38400}));
    // After a hit the port stays at the rate that answered, with 8 data bits, no parity, one stop
    // bit and no flow control.
    QCOMPARE(port->baudRate(), PortSystem::Baud38400);
    QCOMPARE(port->dataBits(), PortSystem::Data8);
    QCOMPARE(port->parity(), PortSystem::NoParity);
    QCOMPARE(port->stopBits(), PortSystem::OneStop);
    QCOMPARE(port->flowControl(), PortSystem::NoFlowControl);
    // The probe leaves the device disabled.
    QCOMPARE(printer.disableCount, 6);
    QVERIFY(!printer.isEnable());

    // The printer adds to tried on each probe, so it is emptied before the second scan. That scan
    // begins at 19200 again and not at 38400, where the first one left the port.
    printer.tried.clear();
    printer.answeringRate = 115200;
    QVERIFY(printer.scanOnCurrentPort());
    QCOMPARE(printer.tried, (QList<int>{19200, 115200}));
    QCOMPARE(port->baudRate(), PortSystem::Baud115200);
}

// With answeringRate at 0 all six probes fail. The scan then returns false and the port is left at
// the last rate of the list.
void PrinterDeviceTest::scanLeavesPortAtLastRateWhenNothingAnswers()
{
    ProbePrinter printer;
    auto port = QSharedPointer<PortSystem::QSerialPortWrapper>::create(QStringLiteral("COM3"));
    printer.setPort(port);
    QVERIFY(!printer.scanOnCurrentPort());
    QCOMPARE(printer.tried.size(), 6);
    QCOMPARE(port->baudRate(), PortSystem::Baud38400);
}

// Neither the null port nor the ActiveX port is a serial port. The empty list shows that enable()
// was not even called; a probe at rate 0 would equal the default answeringRate and succeed.
void PrinterDeviceTest::scanNeedsSerialPort()
{
    ProbePrinter printer;
    QVERIFY(!printer.scanOnCurrentPort());
    printer.setPort(QSharedPointer<PortSystem::ActiveXPort>::create());
    QVERIFY(!printer.scanOnCurrentPort());
    QVERIFY(printer.tried.isEmpty());
}

// The stop is asked for during the second probe. That probe still finishes and is recorded, but
// 57600, the third rate, is not tried.
void PrinterDeviceTest::stopEndsScanAfterCurrentProbe()
{
    ProbePrinter printer;
    printer.stopAtAttempt = 2;
    printer.setPort(QSharedPointer<PortSystem::QSerialPortWrapper>::create(QStringLiteral("COM3")));
    QVERIFY(!printer.scanOnCurrentPort());
    QCOMPARE(printer.tried, (QList<int>{19200, 115200}));
}

// A stop asked for while no scan runs must not linger. The scan still reaches 9600, the fifth rate
// of its list, and succeeds.
void PrinterDeviceTest::earlierStopDoesNotAffectNextScan()
{
    ProbePrinter printer;
    printer.answeringRate = 9600;
    printer.setPort(QSharedPointer<PortSystem::QSerialPortWrapper>::create(QStringLiteral("COM3")));
    printer.stopScanOnCurrentPort();
    QVERIFY(printer.scanOnCurrentPort());
    QCOMPARE(printer.tried.size(), 5);
}

void PrinterDeviceTest::tryConnectLogsAndDisables_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("starts") << true;
    QTest::newRow("fails") << false;
}

// tryConnect() tests one setting, the port's present 9600, and disables the device once whether or
// not it answered. In the failing row answeringRate is 0, which 9600 cannot match.
void PrinterDeviceTest::tryConnectLogsAndDisables()
{
    QFETCH(bool, answers);
    ProbePrinter printer;
    auto port = QSharedPointer<PortSystem::QSerialPortWrapper>::create(QStringLiteral("COM3"));
    port->setBaudRate(PortSystem::Baud9600);
    printer.setPort(port);
    printer.answeringRate = answers ? 9600 : 0;

    QCOMPARE(printer.tryConnect(), answers);
    QCOMPARE(printer.disableCount, 1);
    QVERIFY(!printer.isEnable());
    const QString line = answers ? QStringLiteral("Device started on port COM3 with settings %1")
                                 : QStringLiteral("Device fail start on port COM3 with settings %1");
    const Log4Qt::Level level = answers ? Log4Qt::Level::INFO_INT : Log4Qt::Level::ERROR_INT;
    // Comparing the whole list also proves that nothing else was logged at this level.
    QCOMPARE(m_log->messages(level), QStringList{line.arg(port->settingsToString())});
}

void PrinterDeviceTest::replaceFormatToCommand_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("result");
    // The tags [jb12] and [js05] go together with their digits, while the space before "due" is
    // text and stays.
    QTest::newRow("receipt line") << QByteArray("[c][b]Total[/b][jb12] due[js05]") << QByteArray("Total due");
    // [l] and [r] are dropped but [br] is left in the text, so a line break survives this base
    // implementation.
    QTest::newRow("line break stays") << QByteArray("[l]one[br]two[r]") << QByteArray("one[br]two");
    QTest::newRow("every plain tag")
        << QByteArray("[b][/b][i][/i][u][/u][s][/s][ss][bs][sb][bb][l][c][r][jb][js][fb][fs]x") << QByteArray("x");
    // The argument may have one digit or two: [js1] is removed just as [jb99] is.
    QTest::newRow("argument tags anywhere") << QByteArray("a[jb99]b[jb00]c[js1]d") << QByteArray("abc");
    // Brackets around an unknown word are ordinary text and are kept.
    QTest::newRow("no markup") << QByteArray("plain [text]") << QByteArray("plain [text]");
}

void PrinterDeviceTest::replaceFormatToCommand()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, result);
    ProbePrinter printer;
    QCOMPARE(printer.replaceFormatToCommand(text), result);
}

// The error text repeats the enumerator's name, while the description is a sentence for people.
// The value 15 has neither: its text is empty and its description is a null string.
void PrinterDeviceTest::errorTexts()
{
    ProbePrinter printer;
    QCOMPARE(printer.printerErrorText(PrinterDevice::UnknowError), QStringLiteral("UnknowError"));
    QCOMPARE(printer.printerErrorText(PrinterDevice::NoPaperError), QStringLiteral("NoPaperError"));
    QCOMPARE(printer.printerErrorText(PrinterDevice::CoverOpenError), QStringLiteral("CoverOpenError"));
    QVERIFY(printer.printerErrorText(PrinterDevice::PrinterError(15)).isEmpty());
    QCOMPARE(printer.printerErrorDescription(PrinterDevice::NoneError), QStringLiteral("No error"));
    QCOMPARE(printer.printerErrorDescription(PrinterDevice::SessionTimeoutError),
             QStringLiteral("Session exceeds 24 hours"));
    QCOMPARE(printer.printerErrorDescription(PrinterDevice::NoPaymentCompleted),
             QStringLiteral("Check isn't payed or payed not completely"));
    QCOMPARE(printer.printerErrorDescription(PrinterDevice::CoverOpenError), QStringLiteral("Printer cover is open"));
    QCOMPARE(printer.printerErrorDescription(PrinterDevice::OffLineError), QStringLiteral("Printer is off line"));
    QVERIFY(printer.printerErrorDescription(PrinterDevice::PrinterError(15)).isNull());
}

void PrinterDeviceTest::stateTexts()
{
    ProbePrinter printer;
    QCOMPARE(printer.printerStateText(PrinterDevice::PaperLessState), QStringLiteral("PaperLessState"));
    // The text belongs to a single state; a value with two bits set has none.
    QVERIFY(printer.printerStateText(PrinterDevice::PrinterState(0x3)).isEmpty());
    QCOMPARE(printer.printerStateDescription(PrinterDevice::FlashErrorState), QStringLiteral("flash memory error"));
    QCOMPARE(printer.printerStateDescription(PrinterDevice::PaperEndState), QStringLiteral("Check paper is over"));
    QCOMPARE(printer.printerStateDescription(PrinterDevice::OffLineState), QStringLiteral("Printer is off line"));
    QVERIFY(printer.printerStateDescription(PrinterDevice::PrinterState(0x80000)).isNull());
}

void PrinterDeviceTest::fullStateDescription()
{
    ProbePrinter printer;
    // The lines follow the method's own order, not that of the operands: the connection comes
    // first although PaperOkState is written first. Each line ends with a line feed.
    QCOMPARE(printer.printerFullStateDescription(PrinterDevice::PaperOkState | PrinterDevice::ConnectionYesState),
             QStringLiteral("Connection with printer established\nCheck paper OK\n"));
    QCOMPARE(printer.printerFullStateDescription(PrinterDevice::PrinterStates()), QString());
    QCOMPARE(printer.printerFullStateDescription(PrinterDevice::CheckClosedState | PrinterDevice::SessionOpenedState),
             QStringLiteral("Session is opened\nCheck closed\n"));
}

// The accepted range is 0 to 15 with both ends included. 16 and -1 are ignored and leave the
// earlier 15 in place, they are not clamped.
void PrinterDeviceTest::interlinearIntervalRange()
{
    // The local subclass exists to read the protected member, for which the test uses no public
    // getter.
    struct Printer : ProbePrinter {
        int interval() const { return m_interlinearInterval; }
    } printer;
    printer.setInterlinearInterval(15);
    printer.setInterlinearInterval(16);
    printer.setInterlinearInterval(-1);
    QCOMPARE(printer.interval(), 15);
    printer.setInterlinearInterval(0);
    QCOMPARE(printer.interval(), 0);
}

// Prints the device name and cuts, in that order. feed() records nothing in ProbePrinter, so a
// feed would not show up in calls.
void PrinterDeviceTest::testPrint()
{
    ProbePrinter printer;
    printer.testPrint();
    QCOMPARE(printer.calls, (QStringList{"print:I'am Probe", "cut"}));
}

QTEST_MAIN(PrinterDeviceTest)
#include "tst_printerdevice.moc"
