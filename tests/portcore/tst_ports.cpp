/*
 * Exercises the port classes without any hardware: a serial wrapper that is set up but not opened,
 * and two ports, the null and the ActiveX one, whose open() has to fail. Settings travel as a hash
 * of strings, pushed in with settingsFromHash() and read back with settingsToHash(), where a new
 * port answers "-1" for the five line settings and "100" for the timeout. Log output counts as
 * behaviour here, so a memory appender sits on the "DeviceCore" logger during each test and its
 * messages are compared as exact text.
 */
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <portcore/activexport.h>
#include <portcore/nullport.h>
#include <portcore/qserialportwrapper.h>

#include <QtTest>

using namespace PortSystem;

using Settings = QHash<QString, QString>;

class PortsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newSerialPortHash();
    void settingsRoundTrip();
    void settingsFromHash_data();
    void settingsFromHash();
    void refusedHashKeepsSettings();
    void settingsToStringEndsWithBlank();
    void nullPort();
    void nullPortSendCommandLogsSummary();
    void activeXPort();
    void portLifeIsLogged();

private:
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void PortsTest::init()
{
    // Qt Test also runs init() and cleanup() around each data row, so a fresh appender keeps one
    // row's messages out of the next.
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_log);
    // Some tests compare TRACE and DEBUG messages, which a higher logger level would drop before
    // they reach the appender.
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->setLevel(Log4Qt::Level::ALL_INT);
}

void PortsTest::cleanup()
{
    // The logger is found by name and outlives the test; an appender left on it would go on
    // collecting.
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_log);
}

void PortsTest::newSerialPortHash()
{
    const QSerialPortWrapper port(QStringLiteral("COM3"));
    const Settings expected = {
        {"BaudRate", "-1"}, {"DataBits", "-1"}, {"Parity", "-1"},
        {"StopBits", "-1"}, {"Flow", "-1"}, {"Timeout", "100"},
    };
    QCOMPARE(port.settingsToHash(), expected);
}

void PortsTest::settingsRoundTrip()
{
    QSerialPortWrapper port(QStringLiteral("COM3"));
    port.setBaudRate(Baud19200);
    port.setDataBits(Data8);
    port.setParity(EvenParity);
    port.setStopBits(TwoStop);
    port.setFlowControl(HardwareControl);
    port.setTimeout(250);
    const Settings hash = port.settingsToHash();
    QCOMPARE(hash.value("BaudRate"), QStringLiteral("19200"));
    QCOMPARE(hash.value("DataBits"), QStringLiteral("8"));

    // The copy has another name, which shows that the hash carries the settings but not the port's
    // identity.
    QSerialPortWrapper copy(QStringLiteral("COM4"));
    QVERIFY(copy.settingsFromHash(hash));
    QCOMPARE(copy.settingsToHash(), hash);
    QCOMPARE(copy.parity(), EvenParity);
    QCOMPARE(copy.timeout(), 250);
}

void PortsTest::settingsFromHash_data()
{
    QTest::addColumn<Settings>("hash");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<Settings>("after");

    const Settings untouched = {
        {"BaudRate", "-1"}, {"DataBits", "-1"}, {"Parity", "-1"},
        {"StopBits", "-1"}, {"Flow", "-1"}, {"Timeout", "100"},
    };
    // Timeout is missing too, but the next-to-last accepted shape, "non-numeric rate, others
    // empty", also lacks it, so BaudRate is what decides here.
    QTest::newRow("no BaudRate")
        << Settings{{"DataBits", "8"}, {"Parity", "0"}, {"StopBits", "1"}, {"Flow", "0"}}
        << false << untouched;
    // The timeout of 7 is usable, yet 100 stays: a refused hash changes nothing, not even its good
    // parts.
    QTest::newRow("all five empty")
        << Settings{{"BaudRate", ""}, {"DataBits", ""}, {"Parity", ""}, {"StopBits", ""}, {"Flow", ""}, {"Timeout", "7"}}
        << false << untouched;
    // One non-empty value among the five is enough to be accepted. Text that is no number becomes
    // 0, so both "fast" and "" read back as "0", not as the unset "-1".
    QTest::newRow("non-numeric rate, others empty")
        << Settings{{"BaudRate", "fast"}, {"DataBits", ""}, {"Parity", ""}, {"StopBits", ""}, {"Flow", ""}}
        << true
        << Settings{{"BaudRate", "0"}, {"DataBits", "0"}, {"Parity", "0"}, {"StopBits", "0"}, {"Flow", "0"}, {"Timeout", "100"}};
    QTest::newRow("empty timeout keeps it")
        << Settings{{"BaudRate", "9600"}, {"DataBits", "8"}, {"Parity", "0"}, {"StopBits", "1"}, {"Flow", "0"}, {"Timeout", ""}}
        << true
        << Settings{{"BaudRate", "9600"}, {"DataBits", "8"}, {"Parity", "0"}, {"StopBits", "1"}, {"Flow", "0"}, {"Timeout", "100"}};
    // Acceptance says nothing about range: 9 data bits or parity 7 come back unchanged.
    QTest::newRow("out of range stored as is")
        << Settings{{"BaudRate", "14400"}, {"DataBits", "9"}, {"Parity", "7"}, {"StopBits", "3"}, {"Flow", "5"}, {"Timeout", "20"}}
        << true
        << Settings{{"BaudRate", "14400"}, {"DataBits", "9"}, {"Parity", "7"}, {"StopBits", "3"}, {"Flow", "5"}, {"Timeout", "20"}};
}

void PortsTest::settingsFromHash()
{
    QFETCH(Settings, hash);
    QFETCH(bool, accepted);
    QFETCH(Settings, after);

    QSerialPortWrapper port(QStringLiteral("COM3"));
    QCOMPARE(port.settingsFromHash(hash), accepted);
    QCOMPARE(port.settingsToHash(), after);
    const QStringList errors = m_log->messages(Log4Qt::Level::ERROR_INT);
    if (accepted)
        QVERIFY(errors.isEmpty());
    else
        QCOMPARE(errors, QStringList{"SerialPortSettings: Fail load serial port settigns from hash.Incorrect hash data"});
}

void PortsTest::refusedHashKeepsSettings()
{
    QSerialPortWrapper port(QStringLiteral("COM3"));
    port.setBaudRate(Baud4800);
    port.setDataBits(Data7);
    // BaudRate is present and valid, but the other four keys are missing, so 9600 must not replace
    // 4800.
    QVERIFY(!port.settingsFromHash(Settings{{"BaudRate", "9600"}}));
    QCOMPARE(port.baudRate(), Baud4800);
    QCOMPARE(port.dataBits(), Data7);
}

void PortsTest::settingsToStringEndsWithBlank()
{
    QSerialPortWrapper port(QStringLiteral("COM3"));
    port.setBaudRate(Baud9600);
    const QString text = port.settingsToString();
    QVERIFY(text.endsWith(QLatin1Char(' ')));
    // The blank at the end of the searched text closes the value, so 96000 would not match.
    QVERIFY(text.contains(QStringLiteral("BaudRate: 9600 ")));
    QVERIFY(text.contains(QStringLiteral("Timeout: 100 ")));
    QCOMPARE(text.count(QStringLiteral(": ")), 6);
    QCOMPARE(NullPort().settingsToString(), QString());
}

void PortsTest::nullPort()
{
    NullPort port;
    QCOMPARE(port.name(), QStringLiteral("NullPort)"));
    QVERIFY(!port.open());
    QVERIFY(!port.isOpen());
    QCOMPARE(port.write("abc"), 0);
    QVERIFY(port.read(10).isEmpty());
    QVERIFY(port.readByte().isEmpty());
    // The answer follows the timeout alone: 0 gives false, 1 gives true, although read() has no
    // bytes either way.
    QVERIFY(!port.waitForReadyRead(0));
    QVERIFY(port.waitForReadyRead(1));
    QVERIFY(port.readCommand(0).isEmpty());
    QVERIFY(port.readCommand(1000).isEmpty());
    QVERIFY(port.settingsFromHash(Settings{{"x", "y"}}));
    QVERIFY(port.settingsToHash().isEmpty());
    QVERIFY(port.isValidSettings());
    QVERIFY(port.sendCommand("abc"));
    QVERIFY(!dynamic_cast<AbstractSerialPort*>(static_cast<AbstractPort*>(&port)));
}

void PortsTest::nullPortSendCommandLogsSummary()
{
    NullPort port;
    m_log->clear();
    // The length is given because the text holds a zero byte: 8 + 1 + 4 = 13. The log shows only
    // that size and the first byte, 'P' = 0x50, so the rest of a command stays out of it.
    QVERIFY(port.sendCommand(QByteArray("PASS1234\0tail", 13)));
    QCOMPARE(m_log->messages(Log4Qt::Level::TRACE_INT),
             QStringList{"AbstractPort: NullPort) - Send command 13 bytes, code 0x50"});
}

void PortsTest::activeXPort()
{
    ActiveXPort port;
    QCOMPARE(port.name(), QStringLiteral("ActiveXPort"));
    QVERIFY(!port.open());
    QVERIFY(!port.waitForReadyRead(0));
    // Unlike the null port, a positive timeout gives false here as well.
    QVERIFY(!port.waitForReadyRead(100));
    QVERIFY(port.readCommand(100).isEmpty());
    QCOMPARE(port.write("abc"), 0);
    QVERIFY(port.settingsFromHash(Settings()));
    QVERIFY(port.settingsToHash().isEmpty());
    QVERIFY(port.isValidSettings());
    QVERIFY(!dynamic_cast<AbstractSerialPort*>(static_cast<AbstractPort*>(&port)));
}

void PortsTest::portLifeIsLogged()
{
    // The port gets a block of its own so that its destructor has run, and logged, before the
    // comparison.
    m_log->clear();
    { QSerialPortWrapper port(QStringLiteral("COM7")); }
    QCOMPARE(m_log->messages(Log4Qt::Level::DEBUG_INT),
             (QStringList{"AbstractPort: I'am COM7 created", "AbstractPort: I'am COM7 deleted"}));
}

// The Q_OBJECT class is defined in this source, so its moc output has to be included here as well.
QTEST_MAIN(PortsTest)
#include "tst_ports.moc"
