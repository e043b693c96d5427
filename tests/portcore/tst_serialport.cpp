/*
 * Drives a serial port wrapper over a pseudo-terminal: the port opens the slave end by its path,
 * while the test plays the device at the other end through PtyPair or a ScriptedDevice. Most tests
 * build a port with openedPort(), open it, exchange bytes and compare what arrives at the far
 * side, so the checks rest on real terminal traffic and on the termios settings the system
 * reports. An in-memory log appender hangs on the DeviceCore logger during each test, so that the
 * logging test can search what was written. Reads that should succeed get the test's own time
 * limit as their timeout, and short timeouts stand where nothing is expected.
 */
#include <support/eventwaits.h>
#include <support/ptypair.h>

#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <portcore/portsfactory.h>
#include <portcore/qserialportwrapper.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace PortSystem;

// Qt Test runs the private slots as tests, feeds a test the rows of the slot with the same name
// plus _data, and calls init() and cleanup() around each row. Ports and pty pairs are locals of
// the tests, so no line state passes from one row to the next.
class SerialPortTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createSerialPortRefusesBadNames_data();
    void createSerialPortRefusesBadNames();
    void newPortHasNothingSet();
    void openAppliesLineSettings_data();
    void openAppliesLineSettings();
    void openWithOnlyDataBits();
    void openFailsForMissingDevice();
    void closeReleasesDevice();
    void sendCommandWritesWholeCommand();
    void readCommandEndsAtFirstBurst();
    void readCommandIncludesBytesBufferedBefore();
    void readCommandTimesOutEmpty();
    void takeWaitingInputTakesWhatWaits_data();
    void takeWaitingInputTakesWhatWaits();
    void exchangeOnClosedPortDoesNothing();
    void deviceGoneClosesThePort_data();
    void deviceGoneClosesThePort();
    void plainOperations();
    void framesAreNeverLoggedWhole();

private:
    // Returns a port that is configured but still closed, whatever the name suggests: callers call
    // open() themselves, and exchangeOnClosedPortDoesNothing() relies on getting it closed. The
    // callers declare their PtyPair before the port, so it outlives the port.
    QSharedPointer<QSerialPortWrapper> openedPort(PtyPair& pty);

    // Shared with the logger from init() to cleanup(); framesAreNeverLoggedWhole() reads its
    // lines.
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void SerialPortTest::init()
{
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_log);
    // Lets messages of the lowest levels through too. With a higher threshold, a frame logged at
    // trace or debug level would not reach the appender and the logging test would miss it.
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->setLevel(Log4Qt::Level::ALL_INT);
}

void SerialPortTest::cleanup()
{
    // The logger would otherwise hold on to this appender, and the next init() would add another
    // one beside it.
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_log);
}

QSharedPointer<QSerialPortWrapper> SerialPortTest::openedPort(PtyPair& pty)
{
    // The name and the device path are separate arguments, which lets a pty with an arbitrary path
    // stand behind an ordinary port name.
    QSharedPointer<QSerialPortWrapper> port(new QSerialPortWrapper(QStringLiteral("ttyTEST"), pty.slavePath()));
    port->setBaudRate(Baud9600);
    port->setDataBits(Data8);
    port->setParity(NoParity);
    port->setStopBits(OneStop);
    port->setFlowControl(NoFlowControl);
    return port;
}

void SerialPortTest::createSerialPortRefusesBadNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("made");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("device path") << QStringLiteral("/dev/ttyUSB0") << false;
    // Unescaped, this is \\.\COM3, the Windows device path of the port whose bare name is accepted
    // below.
    QTest::newRow("backslash") << QStringLiteral("\\\\.\\COM3") << false;
    QTest::newRow("linux name") << QStringLiteral("ttyUSB0") << true;
    QTest::newRow("windows name") << QStringLiteral("COM3") << true;
}

void SerialPortTest::createSerialPortRefusesBadNames()
{
    QFETCH(QString, name);
    QFETCH(bool, made);
    const QSharedPointer<AbstractPort> port = PortsFactory::createSerialPort(name);
    QCOMPARE(!port.isNull(), made);
    // A refused name gives a null pointer, so the port may be looked into only in the rows that
    // expect one.
    if (made) {
        QCOMPARE(port->name(), name);
        QVERIFY(dynamic_cast<AbstractSerialPort*>(port.data()));
    }
}

void SerialPortTest::newPortHasNothingSet()
{
    const QSharedPointer<AbstractPort> port = PortsFactory::createSerialPort(QStringLiteral("COM3"));
    auto* serial = dynamic_cast<AbstractSerialPort*>(port.data());
    QVERIFY(serial);
    // An unset line setting reads as -1. The casts to int allow the comparison with a value that
    // is no real rate or parity. The timeout is different: it starts at a usable 100.
    QCOMPARE(int(serial->baudRate()), -1);
    QCOMPARE(int(serial->dataBits()), -1);
    QCOMPARE(int(serial->parity()), -1);
    QCOMPARE(int(serial->stopBits()), -1);
    QCOMPARE(int(serial->flowControl()), -1);
    QCOMPARE(serial->timeout(), 100);
    QVERIFY(!port->isValidSettings());
    QVERIFY(!port->open());
    QVERIFY(!port->isOpen());
}

void SerialPortTest::openAppliesLineSettings_data()
{
    // The settings are plain ints that the test casts to the port's enums, so a row can hold a
    // rate such as 14400 or -1. The columns from speed on are what the terminal should report
    // afterwards.
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("flow");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("parityFlags");
    QTest::addColumn<bool>("twoStopBits");
    QTest::addColumn<bool>("hardwareFlow");
    QTest::addColumn<bool>("softwareFlow");
    // Opened first at 9600 8N1 and opened again, still open, with these.
    QTest::addColumn<bool>("reopened");

    QTest::newRow("19200 8N1") << 19200 << 8 << 0 << 1 << 0 << int(B19200) << 0 << false << false << false << false;
    // The two fallbacks differ: a rate that is set but not listed becomes 19200, while -1, the
    // unset value, becomes 1200. The speed column holds termios codes such as B19200, which need
    // not equal the number of bauds.
    QTest::newRow("unlisted rate gives 19200") << 14400 << 8 << 0 << 1 << 0 << int(B19200) << 0 << false << false << false << false;
    QTest::newRow("unset rate gives 1200") << -1 << 8 << 0 << 1 << 0 << int(B1200) << 0 << false << false << false << false;
    QTest::newRow("115200 7E2") << 115200 << 7 << 2 << 2 << 0 << int(B115200) << int(PARENB) << true << false << false << false;
    QTest::newRow("38400 6 odd") << 38400 << 6 << 1 << 1 << 0 << int(B38400) << int(PARENB | PARODD) << false << false << false << false;
    // CMSPAR makes the parity bit constant: together with PARODD it is a one (mark), without
    // PARODD a zero (space). The two rows therefore differ in PARODD alone.
    QTest::newRow("4800 mark") << 4800 << 8 << 3 << 1 << 0 << int(B4800) << int(PARENB | PARODD | CMSPAR) << false << false << false << false;
    QTest::newRow("2400 space") << 2400 << 8 << 4 << 1 << 0 << int(B2400) << int(PARENB | CMSPAR) << false << false << false << false;
    QTest::newRow("57600 hardware flow") << 57600 << 8 << 0 << 1 << 1 << int(B57600) << 0 << false << true << false << false;
    QTest::newRow("9600 software flow") << 9600 << 8 << 0 << 1 << 2 << int(B9600) << 0 << false << false << true << false;
    // All five settings differ from those of the first opening. A speed, stop bit or flow control
    // left over from 9600 8N1 would show in the checks.
    QTest::newRow("reopened at 115200 7E2 hardware flow")
        << 115200 << 7 << 2 << 2 << 1 << int(B115200) << int(PARENB) << true << true << false << true;
}

void SerialPortTest::openAppliesLineSettings()
{
    QFETCH(int, baudRate);
    QFETCH(int, dataBits);
    QFETCH(int, parity);
    QFETCH(int, stopBits);
    QFETCH(int, flow);
    QFETCH(int, speed);
    QFETCH(int, parityFlags);
    QFETCH(bool, twoStopBits);
    QFETCH(bool, hardwareFlow);
    QFETCH(bool, softwareFlow);
    QFETCH(bool, reopened);

    PtyPair pty;
    QVERIFY(pty.isValid());
    QSerialPortWrapper port(QStringLiteral("ttyTEST"), pty.slavePath());
    if (reopened) {
        port.setBaudRate(Baud9600);
        port.setDataBits(Data8);
        port.setParity(NoParity);
        port.setStopBits(OneStop);
        port.setFlowControl(NoFlowControl);
        QVERIFY(port.open());
    }
    port.setBaudRate(BaudRate(baudRate));
    port.setDataBits(DataBits(dataBits));
    port.setParity(Parity(parity));
    port.setStopBits(StopBits(stopBits));
    port.setFlowControl(Flow(flow));
    QVERIFY(port.open());
    QVERIFY(port.isOpen());

    // Asked of the pty while the port is open, not of the port's own getters, which would only
    // repeat what was set.
    const termios settings = pty.slaveSettings();
    QCOMPARE(int(cfgetospeed(&settings)), speed);
    QCOMPARE(int(cfgetispeed(&settings)), speed);
    // A pty keeps CS8 and drops PARENB whatever it is given: only the odd and
    // stick bits show the parity there, and the data bits do not show.
    QCOMPARE(int(settings.c_cflag & (PARODD | CMSPAR)), int(parityFlags & (PARODD | CMSPAR)));
    QCOMPARE(bool(settings.c_cflag & CSTOPB), twoStopBits);
    QCOMPARE(bool(settings.c_cflag & CRTSCTS), hardwareFlow);
    QCOMPARE(bool(settings.c_iflag & IXON), softwareFlow);
    port.close();
}

// Data bits alone make the settings valid, whereas a port with nothing set refuses to open. What
// is left unset falls back to 1200 baud, no parity, one stop bit and no flow control.
void SerialPortTest::openWithOnlyDataBits()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QSerialPortWrapper port(QStringLiteral("ttyTEST"), pty.slavePath());
    port.setDataBits(Data8);
    QVERIFY(port.isValidSettings());
    QVERIFY(port.open());

    const termios settings = pty.slaveSettings();
    QCOMPARE(cfgetospeed(&settings), speed_t(B1200));
    QCOMPARE(int(settings.c_cflag & (PARODD | CMSPAR)), 0);
    QCOMPARE(int(settings.c_cflag & CSTOPB), 0);
    QCOMPARE(int(settings.c_cflag & CRTSCTS), 0);
    QCOMPARE(int(settings.c_iflag & (IXON | IXOFF)), 0);
}

void SerialPortTest::openFailsForMissingDevice()
{
    QSerialPortWrapper port(QStringLiteral("ttyNONE"), QStringLiteral("/dev/tellary-no-such-tty"));
    port.setBaudRate(Baud9600);
    QVERIFY(!port.open());
    QVERIFY(!port.isOpen());
    // A later open() releases the refused device and tries again.
    QVERIFY(!port.open());
}

void SerialPortTest::closeReleasesDevice()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QSharedPointer<QSerialPortWrapper> port = openedPort(pty);
    QVERIFY(port->open());
    port->close();
    QVERIFY(!port->isOpen());
    // Closing a port that is already closed must change nothing and must not stand in the way of
    // the open() that follows.
    port->close();
    QVERIFY(port->open());
    QVERIFY(port->isOpen());
}

void SerialPortTest::sendCommandWritesWholeCommand()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QSharedPointer<QSerialPortWrapper> port = openedPort(pty);
    QVERIFY(port->open());

    // The length is given because the command holds a zero byte: built from the bare literal, the
    // array would end after the first five of its eight bytes.
    QByteArray command("\x02PING\x00\x01\x03", 8);
    // Brings the command to 3008 bytes, so a port that reports success after a partial write is
    // caught by the comparison below.
    command += QByteArray(3000, 'x');
    QVERIFY(port->sendCommand(command));
    QCOMPARE(pty.readFromDevice(command.size(), TestSupport::untilTheTestTimesOut), command);
}

void SerialPortTest::readCommandEndsAtFirstBurst()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QSharedPointer<QSerialPortWrapper> port = openedPort(pty);
    QVERIFY(port->open());

    ScriptedDevice device(pty);
    device.start({{QByteArray("REQ"), {{0, QByteArray("abc")}}}});
    QVERIFY(port->sendCommand("REQ"));
    // readCommand() returns with the first bytes that arrive and looks for no end of frame. A
    // caller whose answer comes in pieces has to join them itself.
    QCOMPARE(port->readCommand(TestSupport::untilTheTestTimesOut), QByteArray("abc"));
    // The rest comes with the next read, as a driver that checks its frame does it.
    pty.writeToDevice("def");
    QCOMPARE(port->readCommand(TestSupport::untilTheTestTimesOut), QByteArray("def"));
    // Waits for the scripted side to finish before its record of received bytes is looked at.
    QVERIFY(device.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(device.received(), QByteArray("REQ"));
}

void SerialPortTest::readCommandIncludesBytesBufferedBefore()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QSharedPointer<QSerialPortWrapper> port = openedPort(pty);
    QVERIFY(port->open());

    pty.writeToDevice("AB");
    // Let the port take the first bytes into its buffer without reading them,
    // as it does when an answer comes while the command is being written.
    QVERIFY(pty.waitForSlaveInput(2, TestSupport::untilTheTestTimesOut));
    QVERIFY(port->waitForReadyRead(TestSupport::untilTheTestTimesOut));
    ScriptedDevice device(pty);
    // An empty request lets the device send CD without being asked, later than the AB that the
    // port already holds.
    device.start({{QByteArray(), {{300, QByteArray("CD")}}}});
    // Those bytes have arrived: the read gives them without waiting for more.
    QCOMPARE(port->readCommand(TestSupport::untilTheTestTimesOut), QByteArray("AB"));
    // The buffer was emptied by the read before, so this one has to wait for the line.
    QCOMPARE(port->readCommand(TestSupport::untilTheTestTimesOut), QByteArray("CD"));
    QVERIFY(device.wait(TestSupport::untilTheTestTimesOut));
}

void SerialPortTest::readCommandTimesOutEmpty()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QSharedPointer<QSerialPortWrapper> port = openedPort(pty);
    QVERIFY(port->open());

    QElapsedTimer timer;
    timer.start();
    QVERIFY(port->readCommand(150).isEmpty());
    // Looser than the 150 asked for: it shows that the read waited instead of returning at once,
    // and leaves room for timers that fire early.
    QVERIFY(timer.elapsed() >= 100);
}

void SerialPortTest::takeWaitingInputTakesWhatWaits_data()
{
    QTest::addColumn<bool>("takenByPort");
    // Waiting bytes can sit in the terminal's queue or already in the port's own buffer; a drain
    // that looked into one place alone would fail one of the rows.
    QTest::newRow("still with the system") << false;
    QTest::newRow("in the port's buffer") << true;
}

void SerialPortTest::takeWaitingInputTakesWhatWaits()
{
    QFETCH(bool, takenByPort);
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QSharedPointer<QSerialPortWrapper> port = openedPort(pty);
    QVERIFY(port->open());

    pty.writeToDevice("STALE");
    QVERIFY(pty.waitForSlaveInput(5, TestSupport::untilTheTestTimesOut));
    // Let the port take the bytes into its buffer without reading them.
    if (takenByPort)
        QVERIFY(port->waitForReadyRead(TestSupport::untilTheTestTimesOut));
    QCOMPARE(port->takeWaitingInput(), QByteArray("STALE"));

    ScriptedDevice device(pty);
    // Any byte of STALE left behind would come out ahead of FRESH in the next read.
    device.start({{QByteArray("REQ"), {{0, QByteArray("FRESH")}}}});
    QVERIFY(port->sendCommand("REQ"));
    QCOMPARE(port->readCommand(TestSupport::untilTheTestTimesOut), QByteArray("FRESH"));
    QVERIFY(device.wait(TestSupport::untilTheTestTimesOut));
}

void SerialPortTest::exchangeOnClosedPortDoesNothing()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QSharedPointer<QSerialPortWrapper> port = openedPort(pty);
    QVERIFY(!port->sendCommand("X"));
    QVERIFY(port->readCommand(50).isEmpty());
    // On a closed port write() reports 0 bytes written, not a negative error value.
    QCOMPARE(port->write("X"), 0);
    QVERIFY(port->read(10).isEmpty());
    QVERIFY(port->readByte().isEmpty());
    QVERIFY(!port->waitForReadyRead(10));
    // Nothing reached the device: what the port writes once open comes first.
    QVERIFY(port->open());
    QCOMPARE(port->write("Y"), 1);
    QCOMPARE(pty.readFromDevice(1, TestSupport::untilTheTestTimesOut), QByteArray("Y"));
}

void SerialPortTest::deviceGoneClosesThePort_data()
{
    // What the port is doing when it meets the line closed at the device's
    // end, as when a USB adapter is unplugged.
    QTest::addColumn<QString>("doing");
    QTest::newRow("a look at the line") << "look";
    QTest::newRow("a wait for an answer") << "read";
    QTest::newRow("a command") << "send";
    QTest::newRow("a look at what waits") << "take";
}

// The port lets go of a device that went away at once, with no wait on its
// dead line, and opens under its name again once the device is back.
void SerialPortTest::deviceGoneClosesThePort()
{
    QFETCH(QString, doing);
    QTemporaryDir devices;
    // The port opens a symbolic link in a temporary directory. A second pty gets a path of its
    // own, and moving the link to it brings the device back under the name the port already knows.
    const QString name = devices.filePath(QStringLiteral("ttyTEST"));
    QScopedPointer<PtyPair> pty(new PtyPair);
    QVERIFY(pty->isValid());
    QVERIFY(QFile::link(pty->slavePath(), name));
    QSerialPortWrapper port(QStringLiteral("ttyTEST"), name);
    port.setBaudRate(Baud9600);
    port.setDataBits(Data8);
    QVERIFY(port.open());
    QVERIFY(!port.deviceGone());

    // Destroying the pair hangs up the line while the port still has it open.
    pty.reset();
    // The row decides which call meets the dead line first. The read gets the full test limit, so
    // a port that sat out its timeout would be noticed.
    if (doing == QLatin1String("look"))
        QVERIFY(port.deviceGone());
    else if (doing == QLatin1String("read"))
        QCOMPARE(port.readCommand(TestSupport::untilTheTestTimesOut), QByteArray());
    else if (doing == QLatin1String("send"))
        port.sendCommand(QByteArray("\x10\x04\x01", 3));
    else
        QCOMPARE(port.takeWaitingInput(), QByteArray());
    QVERIFY(!port.isOpen());
    // The port has closed itself by now, yet deviceGone() still answers true; the successful
    // open() below resets it.
    QVERIFY(port.deviceGone());

    pty.reset(new PtyPair);
    QVERIFY(pty->isValid());
    // QFile::link() does not replace an existing name, so the old link has to go first.
    QVERIFY(QFile::remove(name));
    QVERIFY(QFile::link(pty->slavePath(), name));
    QVERIFY(port.open());
    QVERIFY(!port.deviceGone());
    QVERIFY(port.sendCommand("BACK"));
    QCOMPARE(pty->readFromDevice(4, TestSupport::untilTheTestTimesOut), QByteArray("BACK"));
}

void SerialPortTest::plainOperations()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QSharedPointer<QSerialPortWrapper> port = openedPort(pty);
    QVERIFY(port->open());

    QCOMPARE(port->write("hello"), 5);
    QCOMPARE(pty.readFromDevice(5, TestSupport::untilTheTestTimesOut), QByteArray("hello"));

    pty.writeToDevice("xyz");
    QVERIFY(port->waitForReadyRead(TestSupport::untilTheTestTimesOut));
    QCOMPARE(port->readByte(), QByteArray("x"));
    // Both remaining bytes come back although 1 is passed: the argument does not cap the number of
    // bytes. readByte() is the call that takes a single one.
    QCOMPARE(port->read(1), QByteArray("yz"));
    QVERIFY(port->readByte().isEmpty());
}

void SerialPortTest::framesAreNeverLoggedWhole()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QSharedPointer<QSerialPortWrapper> port = openedPort(pty);
    QVERIFY(port->open());

    // Seventeen bytes starting with P, which is 0x50: the log line expected at the end gives this
    // length and this first byte and nothing more of the frame.
    const QByteArray secret("PASSWORD-52816394");
    QStringList debugOutput;
    // A message handler is a plain function pointer, so the lambda cannot capture the list. A
    // static pointer can be used in it without a capture.
    static QStringList* sink = nullptr;
    sink = &debugOutput;
    // No check stands between this line and the restoring call: a failed QVERIFY returns at once
    // and would leave the handler writing to a destroyed list.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { sink->append(text); });
    port->sendCommand(secret);
    pty.writeToDevice(secret);
    port->readCommand(TestSupport::untilTheTestTimesOut);
    qInstallMessageHandler(previous);

    const QString all = debugOutput.join(QLatin1Char('\n')) + m_log->lines().join(QLatin1Char('\n'));
    // Looks for the digits alone, so a frame that was logged in part is found as well; the next
    // check covers a hex dump.
    QVERIFY(!all.contains(QStringLiteral("52816394")));
    QVERIFY(!all.contains(QString::fromLatin1(secret.toHex())));
    // Also proves that the handler caught output at all, without which the two checks above would
    // pass on an empty text.
    QVERIFY(debugOutput.contains(QStringLiteral("write: 17 bytes, code 0x50")));
}

QTEST_MAIN(SerialPortTest)
#include "tst_serialport.moc"
