/*
 * Checks how ShtrihBridgeFZ54 reaches a register through the fake driver. On the COM-driver port
 * the bridge tries the active logical device and then the others, making the one that answers
 * active; on a serial port it connects directly and then stores the connection as a new logical
 * device. The tests compare the exact sequence of property writes and calls, the error state and
 * the log, whose lines start with `before` until the register's name is known and with `after`
 * from then on. Further tests cover where the access password comes from, that it stays out of the
 * log, and the hooks used by the device search.
 */
#include "fz54bench.h"

#include <common/settingkey.h>
#include <settings/inisetting.h>

#include <QtTest>

using DeviceCore::PrinterDevice;
using TestSupport::FakeShtrihDriver;
using Bench = QScopedPointer<Fz54Bench>;

namespace {

const QString before = QStringLiteral("ShtrihBridge: ShtrihBridge - ");
const QString after = QStringLiteral("ShtrihBridge: ШТРИХ-М-01Ф - ");

// What connectDevice writes and calls for a logical device or a port.
QStringList connection(int com, int baudRateCode, const QString& password = QStringLiteral("47"))
{
    // The speed is the driver's code and not the baud rate: 6 stands for 115200 and 3 for 19200.
    // FNGetSerial() ends the list because the bridge asks for the fiscal storage as soon as it is
    // connected.
    return {QStringLiteral("ComNumber = %1").arg(com), QStringLiteral("BaudRate = %1").arg(baudRateCode),
            QStringLiteral("Password = ") + password, "ConnectionType = 0", "Timeout = 300",
            "ComputerName = localhost", "ProtocolType = 0", "Connect()", "FNGetSerial()"};
}

} // namespace

// How the bridge reaches its register: the driver's logical devices on the
// COM-driver port, a direct serial connection stored as a new logical device,
// the access password, and the device search hooks.
class ShtrihFz54ConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void withoutDriverNothingConnects();
    void activeLogicalDevice();
    void otherLogicalDeviceAnswers();
    void noLogicalDeviceAnswers();
    void serialPort();
    void serialPortWithoutComNumber_data();
    void serialPortWithoutComNumber();
    void serialPortWithoutSettings();
    void unsupportedBaudRate();
    void storingTheLogicalDeviceMayFail_data();
    void storingTheLogicalDeviceMayFail();
    void failedConnect();
    void registerWithoutFiscalStorage_data();
    void registerWithoutFiscalStorage();
    void enabledDeviceIsLeftAlone();
    void portOfNoKind();
    void accessPassword_data();
    void accessPassword();
    void passwordNeverLogged();
    void prepareDeviceBeforeSearch();
    void searchOnSerialPort();
    void searchOnComDriverPort();
};

void ShtrihFz54ConnectionTest::withoutDriverNothingConnects()
{
    // No fake driver is created here, so the control cannot be bound and both enable() and
    // prepareDeviceBeforeSearch() have to give up.
    TestSupport::BridgeFixture fixture;
    ShtrihBridgeFZ54 bridge;
    bridge.setPort(TestSupport::comDriverPort());
    fixture.clear();

    QVERIFY(!bridge.enable());
    QVERIFY(!bridge.isEnable());
    QCOMPARE(bridge.lastPrinterError(), PrinterDevice::UnknowError);
    QCOMPARE(bridge.lastErrorText(), QStringLiteral("Don't set control AddIn.Drvfr"));
    // The failure is not logged; the error code and text on the bridge are its only trace.
    QVERIFY(fixture.logLines().isEmpty());

    QVERIFY(!bridge.prepareDeviceBeforeSearch());
    QCOMPARE(bridge.lastErrorText(), QStringLiteral("Don't set control AddIn.Drvfr"));
    QVERIFY(fixture.logLines().isEmpty());
}

void ShtrihFz54ConnectionTest::activeLogicalDevice()
{
    Bench bench(new Fz54Bench);
    bench->bridge.setPort(TestSupport::comDriverPort());
    bench->fixture.clear();

    QVERIFY(bench->bridge.enable());

    QVERIFY(bench->bridge.isEnable());
    QCOMPARE(bench->driver.bindCount(), 1);
    // Binding loads the driver's parameters. The password is written before the logical devices
    // are asked for, and EnumLD() then fills in the device at LDIndex, whose port and speed the
    // connection takes over: COM3 and code 6.
    QCOMPARE(bench->sent(), QStringList({"LoadParams()", "Password = 47", "GetActiveLD()", "LDIndex = 0", "EnumLD()"})
                                + connection(3, 6));
    QCOMPARE(bench->bridge.deviceName(), QStringLiteral("ШТРИХ-М-01Ф"));
    QCOMPARE(bench->bridge.firmwareVersion(), QStringLiteral("C.1"));
    QVERIFY(bench->bridge.supportCreateONLineReceipt());
    // The prefix changes in the middle of the list: "Success connection" still has the plug-in's
    // name, the next line already the register's.
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT),
             (QStringList{before + "Attepmt connect to Active Logical device",
                          before + "Connect to Logical device with index 0",
                          before + "Logical device: number is 1 (index=0): LDName=\"KKM on COM3\" LDComNumber=3 "
                                   "LDBounfrate=6 LDComputerName=\"localhost\" LDTimeout=300 LDConnectionType=0",
                          before + "Success connection", after + "This KKM  support online receipt",
                          after + "Enabled"}));
}

void ShtrihFz54ConnectionTest::otherLogicalDeviceAnswers()
{
    Bench bench(new Fz54Bench);
    // Three devices at indexes 0, 1 and 2 with the numbers 1, 4 and 7; the last argument makes
    // index 1, "Second", the active one.
    bench->driver.setLogicalDevices({FakeShtrihDriver::logicalDevice(1, "First", 1, 6),
                                     FakeShtrihDriver::logicalDevice(4, "Second", 2, 5),
                                     FakeShtrihDriver::logicalDevice(7, "Third", 5, 4)},
                                    1);
    // The active one and the first other one stay silent.
    bench->driver.setResults(QStringLiteral("Connect()"), {{-1, "Нет связи"}, {-1, "Нет связи"}, {0, QString()}});
    bench->bridge.setPort(TestSupport::comDriverPort());

    QVERIFY(bench->bridge.enable());

    // COM2 belongs to the active device and is tried first. The scan then goes from index 0 to
    // COM1, passes over index 1, and gets an answer at index 2 on COM5.
    QCOMPARE(bench->driver.written(QStringLiteral("ComNumber")), (QVariantList{2, 1, 5}));
    // This is an index and not a device number: 2 means the third device, whose number is 7. The
    // log lines below name number 4 and index 1 for the device that was active before.
    QCOMPARE(bench->driver.activeLogicalDevice(), 2);
    QCOMPARE(bench->driver.callCount(QStringLiteral("SetActiveLD()")), 1);
    const QStringList info = bench->fixture.logged(Log4Qt::Level::INFO_INT);
    QVERIFY(info.contains(before + "Start scan Logical devices"));
    QVERIFY(info.contains(before + "Finded 3 Logical devices. Active device number=4 (index is 1)"));
    QVERIFY(info.contains(after + "Finded Logical device with index 2"));
    QVERIFY(info.contains(after + "Complite bool ShtrihBridgeFZ54::setActiveLD(int)  success"));
    QCOMPARE(info.last(), after + "Enabled");
}

void ShtrihFz54ConnectionTest::noLogicalDeviceAnswers()
{
    Bench bench(new Fz54Bench);
    // Makes each Connect() fail. The fake starts with a single logical device, the active one, so
    // the scan has no other to try.
    bench->driver.setResult(QStringLiteral("Connect()"), -1, QStringLiteral("Нет связи"));
    bench->bridge.setPort(TestSupport::comDriverPort());

    QVERIFY(!bench->bridge.enable());

    QVERIFY(!bench->bridge.isEnable());
    // The active device is tried once; the scan passes over it.
    QCOMPARE(bench->driver.callCount(QStringLiteral("Connect()")), 1);
    // The scan's later calls succeed and empty the text; the error stays.
    QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::ConnectionError);
    // The connection error is logged with its text at once; by the time enable() gives up, the
    // text is empty and its line ends after the full stop.
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             (QStringList{before + "Fail connect to KKM with settings: port=COM3 baudRate=6 connectionType=0 "
                                   "timeout=300 computerName=localhost protocolType=0. "
                                   "Connect(): Нет связи(error code = -1)",
                          before + "Fail enable. "}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT).last(), before + "Fail find Logical device");
}

void ShtrihFz54ConnectionTest::serialPort()
{
    Bench bench(new Fz54Bench);
    bench->bridge.setPort(Fz54Bench::serialPort(QStringLiteral("COM3"), 115200));
    bench->fixture.clear();

    QVERIFY(bench->bridge.enable());

    // The register is connected first and stored only afterwards. With one device present, the new
    // one gets index 1, right after it, and the free number 2. It is added, saved and read back
    // through EnumLD(), then made active; the second SaveParams() keeps that choice.
    QCOMPARE(bench->sent(),
             (QStringList{"LoadParams()"} + connection(3, 6)
                 + QStringList{"GetCountLD()", "GetFreeLDNumber()", "LDName = Default KKM connection to COM",
                               "LDComNumber = 3", "LDBaudrate = 6", "LDComputerName = localhost", "LDTimeout = 300",
                               "LDNumber = 2", "LDIndex = 1", "LDConnectionType = 0", "ProtocolType = 0", "AddLD()",
                               "SaveParams()", "GetParamLD()", "LDIndex = 1", "EnumLD()", "EscapeIP = ",
                               "EscapePort = 0", "LDEscapeTimeout = 0", "LDNumber = 2", "SetActiveLD()",
                               "SaveParams()"}));
    // The device the fake starts with stays in place; the new one is added after it and not
    // written over it.
    QCOMPARE(bench->driver.logicalDevices().size(), 2);
    QCOMPARE(bench->driver.logicalDevices().last().value("LDName").toString(),
             QStringLiteral("Default KKM connection to COM"));
    QCOMPARE(bench->driver.activeLogicalDevice(), 1);
    const QStringList info = bench->fixture.logged(Log4Qt::Level::INFO_INT);
    QCOMPARE(info.first(), before + "Find KKM on port COM3 with baudRate 115200");
    // The log carries the full signature of createLD, so a change to its parameter list changes
    // the expected line here and in the check below.
    QVERIFY(info.contains(after + "Start bool ShtrihBridgeFZ54::createLD(int, int, int, int, int, QString, int) "
                                  "with index 1"));
    QVERIFY(info.contains(after + "Complite bool ShtrihBridgeFZ54::createLD(int, int, int, int, int, QString, int)  "
                                  "success"));
    QCOMPARE(info.last(), after + "Enabled");
}

void ShtrihFz54ConnectionTest::serialPortWithoutComNumber_data()
{
    QTest::addColumn<QString>("name");
    // A usable name is upper-case "COM" followed by a number; "COMX" has the prefix but no digits.
    QTest::newRow("lower case") << "com3";
    QTest::newRow("Linux name") << "ttyUSB0";
    QTest::newRow("no number") << "COMX";
}

void ShtrihFz54ConnectionTest::serialPortWithoutComNumber()
{
    QFETCH(QString, name);
    Bench bench(new Fz54Bench);
    bench->bridge.setPort(Fz54Bench::serialPort(name, 115200));

    QVERIFY(!bench->bridge.enable());

    const QString text = QStringLiteral("Don't get port number for port ") + name;
    QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::UnknowError);
    QCOMPARE(bench->bridge.lastErrorText(), text);
    // The driver has been bound, which loads its parameters, but no port property is written and
    // no connection is tried.
    QCOMPARE(bench->sent(), QStringList{"LoadParams()"});
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), QStringList{before + "Fail enable. " + text});
}

void ShtrihFz54ConnectionTest::serialPortWithoutSettings()
{
    Bench bench(new Fz54Bench);
    // Taken straight from the factory and not from Fz54Bench::serialPort(), so neither a speed nor
    // any other setting has been applied.
    bench->bridge.setPort(PortSystem::PortsFactory::createSerialPort(QStringLiteral("COM3")));
    QVERIFY(!bench->bridge.enable());
    QCOMPARE(bench->bridge.lastErrorText(), QStringLiteral("Port settings is empty"));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             QStringList{before + "Fail enable. Port settings is empty"});
}

void ShtrihFz54ConnectionTest::unsupportedBaudRate()
{
    Bench bench(new Fz54Bench);
    // 1200 baud has no code, and the bridge falls back to 19200, code 3, instead of refusing the
    // port.
    bench->bridge.setPort(Fz54Bench::serialPort(QStringLiteral("COM3"), 1200));

    QVERIFY(bench->bridge.enable());

    // Converted once for the connection and once for the stored device.
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::WARN_INT),
             (QStringList{before + "Fail convert baudRate=1200. Unsupported this baud rate. Baud rate=19200",
                          after + "Fail convert baudRate=1200. Unsupported this baud rate. Baud rate=19200"}));
    // Both conversions must give the same code, or the stored logical device would use another
    // speed than the connection that has just worked.
    QCOMPARE(bench->driver.written(QStringLiteral("BaudRate")), QVariantList{3});
    QCOMPARE(bench->driver.written(QStringLiteral("LDBaudrate")), QVariantList{3});
}

void ShtrihFz54ConnectionTest::storingTheLogicalDeviceMayFail_data()
{
    QTest::addColumn<QString>("method");
    // How often SetActiveLD() is still reached: not at all when counting or adding fails before
    // it, once when it is the failing call itself.
    QTest::addColumn<int>("setActiveCalls");
    QTest::newRow("count") << "GetCountLD()" << 0;
    QTest::newRow("add") << "AddLD()" << 0;
    QTest::newRow("make active") << "SetActiveLD()" << 1;
}

void ShtrihFz54ConnectionTest::storingTheLogicalDeviceMayFail()
{
    QFETCH(QString, method);
    QFETCH(int, setActiveCalls);
    Bench bench(new Fz54Bench);
    bench->driver.setResult(method, -3, QStringLiteral("Ошибка"));
    bench->bridge.setPort(Fz54Bench::serialPort(QStringLiteral("COM3"), 115200));

    // The register is already connected when storing begins, so a failure there leaves the bridge
    // enabled; only the stored device is lost.
    QVERIFY(bench->bridge.enable());

    QVERIFY(bench->bridge.isEnable());
    QCOMPARE(bench->driver.callCount(QStringLiteral("SetActiveLD()")), setActiveCalls);
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT).last(), after + "Enabled");
}

void ShtrihFz54ConnectionTest::failedConnect()
{
    Bench bench(new Fz54Bench);
    bench->driver.setResult(QStringLiteral("Connect()"), -4, QStringLiteral("Порт занят"));
    bench->bridge.setPort(Fz54Bench::serialPort(QStringLiteral("COM7"), 9600));

    QVERIFY(!bench->bridge.enable());

    QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::ConnectionError);
    const QString text = QStringLiteral("Connect(): Порт занят(error code = -4)");
    // The same text ends both lines: the first lists the settings used, with 9600 baud shown as
    // code 2, the second is the result of enable().
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             (QStringList{before + "Fail connect to KKM with settings: port=COM7 baudRate=2 connectionType=0 "
                                   "timeout=300 computerName=localhost protocolType=0. " + text,
                          before + "Fail enable. " + text}));
    // A connection that failed must not be stored as a logical device, so storing does not even
    // start.
    QCOMPARE(bench->driver.callCount(QStringLiteral("GetCountLD()")), 0);
}

void ShtrihFz54ConnectionTest::registerWithoutFiscalStorage_data()
{
    QTest::addColumn<int>("serialResult");
    QTest::addColumn<QString>("errorText");
    // Both an empty serial number and a failed query mean that there is no fiscal storage. Only
    // the failed query leaves an error text.
    QTest::newRow("empty serial number") << 0 << QString();
    QTest::newRow("serial query fails") << 115 << "FNGetSerial(): Не поддерживается(error code = 115)";
}

void ShtrihFz54ConnectionTest::registerWithoutFiscalStorage()
{
    QFETCH(int, serialResult);
    QFETCH(QString, errorText);
    Bench bench(new Fz54Bench);
    bench->driver.set(QStringLiteral("SerialNumber"), QString());
    // The text is given in both rows, but with result 0 it must not reach lastErrorText(), which
    // the first row expects to be empty.
    bench->driver.setResult(QStringLiteral("FNGetSerial()"), serialResult, QStringLiteral("Не поддерживается"));
    bench->bridge.setPort(TestSupport::comDriverPort());

    // Without a fiscal storage the bridge still gets enabled; it merely reports that online
    // receipts are not supported.
    QVERIFY(bench->bridge.enable());

    QVERIFY(!bench->bridge.supportCreateONLineReceipt());
    QCOMPARE(bench->bridge.lastErrorText(), errorText);
    QVERIFY(bench->fixture.logged(Log4Qt::Level::INFO_INT).contains(after + "This KKM NOT  support online receipt"));
}

void ShtrihFz54ConnectionTest::enabledDeviceIsLeftAlone()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    // connect() has already enabled the bridge and emptied the journal and the log, so anything
    // found below would come from this second call.
    QVERIFY(bench->bridge.enable());
    QVERIFY(bench->driver.journal().isEmpty());
    QVERIFY(bench->fixture.logLines().isEmpty());
}

void ShtrihFz54ConnectionTest::portOfNoKind()
{
    Bench bench(new Fz54Bench);
    // No port has been set at all. The driver is bound all the same, and the bridge then refuses
    // without an error text.
    QVERIFY(!bench->bridge.enable());
    QCOMPARE(bench->sent(), QStringList{"LoadParams()"});
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), QStringList{before + "Fail enable. "});
}

void ShtrihFz54ConnectionTest::accessPassword_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("sent");
    // The order of preference: a password given to the bridge, then the stored setting, then the
    // setting's default. In the last row 30 wins over the stored 12.
    QTest::newRow("default setting") << QString() << QString() << "47";
    QTest::newRow("setting") << QString() << "12" << "12";
    QTest::newRow("given by the devices manager") << "30" << "12" << "30";
}

void ShtrihFz54ConnectionTest::accessPassword()
{
    QFETCH(QString, given);
    QFETCH(QString, setting);
    QFETCH(QString, sent);
    Bench bench(new Fz54Bench);
    // Rows without a setting store nothing, so the default stays in force.
    if (!setting.isEmpty())
        QVERIFY(IniSetting().storeValue(SettingKey::ShtrihAccessPassword, setting));
    bench->bridge.setAccessPassword(given);

    bench->bridge.setPort(TestSupport::comDriverPort());
    QVERIFY(bench->bridge.enable());
    // Disabled in between, as an enabled bridge would ignore the second enable() and the serial
    // path would go untested.
    bench->bridge.disable();
    bench->bridge.setPort(Fz54Bench::serialPort(QStringLiteral("COM3"), 115200));
    QVERIFY(bench->bridge.enable());

    // Three writes: two on the COM-driver port, before the logical devices are read and again when
    // connecting, and one on the serial port. Each must carry the same password.
    QCOMPARE(bench->driver.written(QStringLiteral("Password")), (QVariantList{sent, sent, sent}));
}

void ShtrihFz54ConnectionTest::passwordNeverLogged()
{
    Bench bench(new Fz54Bench);
    QVERIFY(IniSetting().storeValue(SettingKey::ShtrihAccessPassword, QStringLiteral("8642")));
    // The driver rejects the connection, so the lines that list the settings of the failed attempt
    // are logged, the likeliest place for a password to slip in.
    bench->driver.setResult(QStringLiteral("Connect()"), 78, QStringLiteral("Неверный пароль"));
    bench->bridge.setPort(TestSupport::comDriverPort());
    QVERIFY(!bench->bridge.enable());
    bench->bridge.setAccessPassword(QStringLiteral("9753"));
    bench->bridge.setPort(Fz54Bench::serialPort(QStringLiteral("COM3"), 115200));
    QVERIFY(!bench->bridge.enable());

    // Shows that both passwords really were sent. The first attempt writes the setting three
    // times: before reading the active device, when connecting, and once more for the scan. The
    // serial attempt writes the given one once.
    QCOMPARE(bench->driver.written(QStringLiteral("Password")), (QVariantList{"8642", "8642", "8642", "9753"}));
    for (const QString& line : bench->fixture.logLines()) {
        QVERIFY2(!line.contains(QStringLiteral("8642")) && !line.contains(QStringLiteral("9753")), qPrintable(line));
    }
    QVERIFY(!bench->bridge.lastErrorText().contains(QStringLiteral("9753")));
}

void ShtrihFz54ConnectionTest::prepareDeviceBeforeSearch()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->bridge.prepareDeviceBeforeSearch());
    // The first LoadParams() belongs to binding the driver. The parameters are then read and
    // loaded again, so that the form opens on current values.
    QCOMPARE(bench->sent(), (QStringList{"LoadParams()", "ReadParams()", "LoadParams()", "ShowProperties()"}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT),
             (QStringList{before + "Load and show driver property form", before + "Driver property form closed"}));

    // Bound already: no second LoadParams() before the form.
    bench->driver.clearJournal();
    bench->driver.setResult(QStringLiteral("ShowProperties()"), -1, QStringLiteral("Отмена"));
    // A failing result from the form makes the call return false, although the driver itself stays
    // bound.
    QVERIFY(!bench->bridge.prepareDeviceBeforeSearch());
    QCOMPARE(bench->sent(), (QStringList{"ReadParams()", "LoadParams()", "ShowProperties()"}));
}

void ShtrihFz54ConnectionTest::searchOnSerialPort()
{
    Bench bench(new Fz54Bench);
    // Held here as well as in the bridge, so the test can see which speed the search left in the
    // port. The port starts without settings.
    const QSharedPointer<PortSystem::AbstractPort> port = PortSystem::PortsFactory::createSerialPort("COM3");
    bench->bridge.setPort(port);
    bench->driver.setResults(QStringLiteral("Connect()"), {{-1, "Нет связи"}, {0, QString()}});

    QVERIFY(bench->bridge.scanOnCurrentPort());

    // 19200 did not answer, 115200 did; the probe leaves the device disabled.
    QCOMPARE(bench->driver.written(QStringLiteral("BaudRate")), (QVariantList{3, 6}));
    // The speed that answered is written into the port object itself, where a later connection can
    // use it.
    QCOMPARE(dynamic_cast<PortSystem::AbstractSerialPort*>(port.data())->baudRate(), PortSystem::Baud115200);
    QVERIFY(!bench->bridge.isEnable());
    // The connection made for the probe is closed again as the very last call, which leaves the
    // port free.
    QCOMPARE(bench->driver.calls().last(), QStringLiteral("Disconnect()"));
}

void ShtrihFz54ConnectionTest::searchOnComDriverPort()
{
    Bench bench(new Fz54Bench);
    bench->bridge.setPort(TestSupport::comDriverPort());
    QVERIFY(bench->bridge.scanOnCurrentPort());
    QVERIFY(!bench->bridge.isEnable());
    // There are no speeds to go through on this port: the active logical device answers at the
    // first attempt.
    QCOMPARE(bench->driver.callCount(QStringLiteral("Connect()")), 1);
    QCOMPARE(bench->driver.calls().last(), QStringLiteral("Disconnect()"));

    // A null port must make the search return false and not be dereferenced.
    bench->bridge.setPort(QSharedPointer<PortSystem::AbstractPort>());
    QVERIFY(!bench->bridge.scanOnCurrentPort());
}

QTEST_GUILESS_MAIN(ShtrihFz54ConnectionTest)
#include "tst_shtrihfz54connection.moc"
