/*
 * Follows the bridge from a port to a connected register, by the driver's own device list, by a
 * serial port of known speed, or by a search. The tests script the fake driver, chiefly the result
 * of GetStatus(), which decides whether a device counts as connected, and then compare the exact
 * order of writes, calls and reads. The expected order is usually what a kind of port adds in
 * front, followed by the steps in currentDevice(). Refusals are checked for their error text and
 * log line, and often for leaving the driver untouched.
 */
#include "atolbench.h"

#include <QtTest>

#include <thread>

using DeviceCore::PrinterDevice;
using Bench = QScopedPointer<AtolBench>;

namespace {

// The log prefix while no model is known; lines written during a failed connection carry it too.
const QString before = QStringLiteral("AtolBridge: AtolBridge - ");
const QString atol30 = QStringLiteral("AtolBridge: АТОЛ 30Ф - ");

// What connecting the driver's current device does.
QStringList currentDevice(const QString& accessPassword = QString())
{
    // The access password is written even when empty. ModelCheck is on only around GetStatus(),
    // and the model is read after that call has succeeded.
    return {"DeviceEnabled = true", "AccessPassword = " + accessPassword, "ModelCheck = true", "GetStatus()",
            "ModelCheck = false", "read UModel", "read Is54FZ"};
}

// The values written to a property, in order, as plain numbers to compare with literals. toInt()
// turns anything that is not a number into 0, so it suits numeric properties only.
QList<int> writtenNumbers(const TestSupport::FakeAtolDriver& driver, const QString& property)
{
    QList<int> numbers;
    for (const QVariant& value : driver.written(property))
        numbers << value.toInt();
    return numbers;
}

} // namespace

// How the ATOL bridge reaches its register: the driver's own device
// settings, a serial port's number and speed, and the search over models
// and speeds.
class AtolConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void driverSettings();
    void otherDevicesInTurn();
    void noDevicesConfigured();
    void serialPort_data();
    void serialPort();
    void serialPortRefusals_data();
    void serialPortRefusals();
    void withoutDriver_data();
    void withoutDriver();
    void enableAndDisable();
    void portOfNoKind();
    void searchOnSerialPort_data();
    void searchOnSerialPort();
    void searchStoppedFromAnotherThread();
    void searchOnComDriverPort();
};

void AtolConnectionTest::driverSettings()
{
    Bench bench(new AtolBench);
    bench->bridge().setAccessPassword(QStringLiteral("30"));
    bench->bridge().setPort(TestSupport::comDriverPort());
    bench->fixture.clear();

    QVERIFY(bench->bridge().enable());

    // The current device answers at once, so its index is read but never written.
    QCOMPARE(bench->record(), QStringList({"read DeviceCount", "read CurrentDeviceIndex"}) + currentDevice("30"));
    QCOMPARE(bench->bridge().deviceName(), QStringLiteral("АТОЛ 30Ф"));
    // The answer depends on the connection: a bridge that has not been enabled says no.
    QVERIFY(bench->bridge().supportCreateONLineReceipt());
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT), QStringList{atol30 + "Enabled"});
}

void AtolConnectionTest::otherDevicesInTurn()
{
    Bench bench(new AtolBench);
    // Three devices have the indexes 0, 1 and 2. The current one, 1, is tried first without a
    // write, then 0 and 2, which makes two index writes but three GetStatus() calls.
    bench->driver.set({{"DeviceCount", 3}, {"CurrentDeviceIndex", 1}});
    bench->driver.setResult(QStringLiteral("GetStatus()"), -1, QStringLiteral("Нет связи"));
    bench->bridge().setPort(TestSupport::comDriverPort());

    QVERIFY(!bench->bridge().enable());

    QCOMPARE(writtenNumbers(bench->driver, QStringLiteral("CurrentDeviceIndex")), (QList<int>{0, 2}));
    QCOMPARE(bench->driver.callCount(QStringLiteral("GetStatus()")), 3);
    QCOMPARE(bench->bridge().lastPrinterError(), PrinterDevice::ConnectionError);
    // One line is logged for the whole round, not one for each silent device.
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             QStringList{before + "Fail enable. GetStatus(): Нет связи(error code = -1)"});

    // The third answers.
    bench->driver.clearJournal();
    // The failed round wrote index 2 last; going back to 1 makes the second round take the same
    // path.
    bench->driver.set(QStringLiteral("CurrentDeviceIndex"), 1);
    // The answers are used up in turn: devices 1 and 0 stay silent, and device 2 succeeds.
    bench->driver.setResults(QStringLiteral("GetStatus()"), {{-1, "Нет связи"}, {-1, "Нет связи"}, {0, ""}});
    QVERIFY(bench->bridge().enable());
    QCOMPARE(writtenNumbers(bench->driver, QStringLiteral("CurrentDeviceIndex")), (QList<int>{0, 2}));
}

void AtolConnectionTest::noDevicesConfigured()
{
    Bench bench(new AtolBench);
    bench->driver.set(QStringLiteral("DeviceCount"), 0);
    bench->bridge().setPort(TestSupport::comDriverPort());
    QVERIFY(!bench->bridge().enable());
    // No driver call failed, so there is no error text, and the log line below ends right after
    // its fixed part.
    QVERIFY(bench->bridge().lastErrorText().isEmpty());
    QVERIFY(bench->driver.sent().isEmpty());
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), QStringList{before + "Fail enable. "});
}

// Pairs a speed with the code the driver expects for it. The last row is a speed without a code:
// 600 is replaced by 115200, so code 18 is sent and a warning is logged.
void AtolConnectionTest::serialPort_data()
{
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("warned");
    QTest::newRow("115200") << 115200 << 18 << false;
    QTest::newRow("9600") << 9600 << 7 << false;
    QTest::newRow("14400") << 14400 << 9 << false;
    QTest::newRow("1200") << 1200 << 3 << false;
    QTest::newRow("600") << 600 << 18 << true;
}

void AtolConnectionTest::serialPort()
{
    QFETCH(int, baudRate);
    QFETCH(int, code);
    QFETCH(bool, warned);
    Bench bench(new AtolBench);
    bench->bridge().setPort(TestSupport::serialPort(QStringLiteral("COM3"), baudRate));
    bench->fixture.clear();

    QVERIFY(bench->bridge().enable());

    // The port number comes from the name, COM3 giving 3. Number and speed are written before the
    // device is enabled; no device list is read and no model is written, as those belong to the
    // other ways of connecting.
    QCOMPARE(bench->record(),
             QStringList({"PortNumber = 3", QStringLiteral("BaudRate = %1").arg(code)}) + currentDevice());
    // The speed is converted before the model is read, so the warning still carries the early
    // prefix.
    const QStringList warnings = warned ? QStringList{before + QStringLiteral("Fail convert baudRate=%1. Unsupported "
                                                                             "this baud rate. Baud rate=115200")
                                                                  .arg(baudRate)}
                                        : QStringList();
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::WARN_INT), warnings);
}

void AtolConnectionTest::serialPortRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<QString>("text");
    QTest::newRow("no number") << "COMX" << 115200 << "Don't get port number for port COMX";
    // A digit at the end of the name is not enough: ttyUSB0 yields no port number.
    QTest::newRow("Linux name") << "ttyUSB0" << 115200 << "Don't get port number for port ttyUSB0";
    // A speed of -1 makes a port without settings, which enable() refuses although a search
    // accepts it.
    QTest::newRow("no settings") << "COM3" << -1 << "Port settings is empty";
}

void AtolConnectionTest::serialPortRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, baudRate);
    QFETCH(QString, text);
    Bench bench(new AtolBench);
    bench->bridge().setPort(TestSupport::serialPort(name, baudRate));

    QVERIFY(!bench->bridge().enable());

    QCOMPARE(bench->bridge().lastPrinterError(), PrinterDevice::UnknowError);
    QCOMPARE(bench->bridge().lastErrorText(), text);
    // The port is checked before the driver is touched, so a bad one changes nothing there.
    QVERIFY(bench->driver.journal().isEmpty());
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), QStringList{before + "Fail enable. " + text});
}

void AtolConnectionTest::withoutDriver_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("text");
    // The two ways of connecting spell the control's name with different letter case, and the
    // texts are compared exactly.
    QTest::newRow("driver settings") << false << "Don't set control AddIn.FPrnM45";
    QTest::newRow("serial port") << true << "Don't set control AddIn.FprnM45";
}

void AtolConnectionTest::withoutDriver()
{
    QFETCH(bool, serial);
    QFETCH(QString, text);
    // The bench is not used here because it always brings a fake driver. The fixture is declared
    // before the bridge so that it outlives it.
    TestSupport::BridgeFixture fixture;
    AtolBridge bridge;
    bridge.setPort(serial ? TestSupport::serialPort(QStringLiteral("COM3"), 115200) : TestSupport::comDriverPort());
    fixture.clear();

    QVERIFY(!bridge.enable());

    QCOMPARE(bridge.lastPrinterError(), PrinterDevice::UnknowError);
    QCOMPARE(bridge.lastErrorText(), text);
    QCOMPARE(fixture.logged(Log4Qt::Level::ERROR_INT), QStringList{before + "Fail enable. " + text});
    // Without a driver every call fails and leaves no text of its own.
    QVERIFY(!bridge.cut());
    // The failed cut leaves the text from enable() in place.
    QCOMPARE(bridge.lastErrorText(), text);
}

void AtolConnectionTest::enableAndDisable()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    // Enabling an enabled bridge succeeds at once, without a driver call or a log line.
    QVERIFY(bench->bridge().enable());
    QVERIFY(bench->driver.journal().isEmpty());
    QVERIFY(bench->fixture.logLines().isEmpty());

    bench->bridge().disable();
    QVERIFY(!bench->bridge().isEnable());
    QCOMPARE(bench->driver.sent(), QStringList{"DeviceEnabled = false"});
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT), QStringList{atol30 + "Disabled"});

    // Not enabled: nothing happens.
    bench->driver.clearJournal();
    bench->fixture.clear();
    bench->bridge().disable();
    QVERIFY(bench->driver.journal().isEmpty());
    QVERIFY(bench->fixture.logLines().isEmpty());

    QVERIFY(bench->connect());
    // The refusal is set only after connecting, since enabling writes the same property.
    bench->driver.refuseWrite(QStringLiteral("DeviceEnabled"), -1, QStringLiteral("Нет связи"));
    bench->bridge().disable();
    // The bridge counts as disabled even when the driver refuses; the failure shows only in the
    // log.
    QVERIFY(!bench->bridge().isEnable());
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             QStringList{atol30 + "Fail disable. Fail set property DeviceEnabled to value false: "
                                  "Нет связи(error code = -1)"});
}

void AtolConnectionTest::portOfNoKind()
{
    Bench bench(new AtolBench);
    // No port was set, so enable() fails with an empty error text and without asking the driver.
    QVERIFY(!bench->bridge().enable());
    QVERIFY(bench->driver.journal().isEmpty());
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), QStringList{before + "Fail enable. "});
}

void AtolConnectionTest::searchOnSerialPort_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QList<int>>("rates");
    // The speeds in the order the search tries them, fastest first. Models 15, 31, 41 and 45 are
    // tried at 115200 only, the other four at all six.
    const QList<int> allRates = {115200, 57600, 38400, 19200, 9600, 4800};
    for (int model : {15, 31, 41, 45})
        QTest::newRow(qPrintable(QString::number(model))) << model << QList<int>{115200};
    for (int model : {47, 51, 76, 63})
        QTest::newRow(qPrintable(QString::number(model))) << model << allRates;
}

void AtolConnectionTest::searchOnSerialPort()
{
    QFETCH(int, model);
    QFETCH(QList<int>, rates);
    Bench bench(new AtolBench);
    // The port is kept here because the search stores the line settings in it, and they are
    // examined afterwards.
    const QSharedPointer<PortSystem::AbstractPort> port = TestSupport::serialPort(QStringLiteral("COM3"), -1);
    bench->bridge().setPort(port);
    bench->bridge().setModel(model);
    // Silent at every speed but the last of the model's list.
    QList<TestSupport::FakeAutomationDriver::Result> answers;
    // Starting at 1 gives one failure fewer than there are speeds: six speeds mean five failures
    // and then a success, one speed means success at once.
    for (int i = 1; i < rates.size(); ++i)
        answers << TestSupport::FakeAutomationDriver::Result{-1, QStringLiteral("Нет связи")};
    answers << TestSupport::FakeAutomationDriver::Result{0, QString()};
    bench->driver.setResults(QStringLiteral("GetStatus()"), answers);

    QVERIFY(bench->bridge().scanOnCurrentPort());

    auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(port.data());
    // The port came without settings, so these values and the speed were put there by the search,
    // which leaves the port at the speed that answered.
    QCOMPARE(serial->dataBits(), PortSystem::Data8);
    QCOMPARE(serial->parity(), PortSystem::NoParity);
    QCOMPARE(serial->stopBits(), PortSystem::OneStop);
    QCOMPARE(serial->flowControl(), PortSystem::NoFlowControl);
    QCOMPARE(int(serial->baudRate()), rates.last());
    // The model is written once, not again for each speed.
    QCOMPARE(writtenNumbers(bench->driver, QStringLiteral("Model")), QList<int>{model});
    const QHash<int, int> codeOf = {{115200, 18}, {57600, 14}, {38400, 12}, {19200, 10}, {9600, 7}, {4800, 5}};
    QList<int> codes;
    for (int rate : rates)
        codes << codeOf.value(rate);
    // Every speed up to the one that answered was tried, once each and in order: for six speeds
    // the codes are 18, 14, 12, 10, 7 and 5.
    QCOMPARE(writtenNumbers(bench->driver, QStringLiteral("BaudRate")), codes);
    // The probe leaves a found register disabled, named by its model.
    QVERIFY(!bench->bridge().isEnable());
    QCOMPARE(bench->bridge().deviceName(), QStringLiteral("АТОЛ 30Ф"));
}

// Shows that a stop request from another thread ends the search after the attempt in progress,
// with no further model or speed tried.
void AtolConnectionTest::searchStoppedFromAnotherThread()
{
    Bench bench(new AtolBench);
    AtolBridge* bridge = &bench->bridge();
    bridge->setPort(TestSupport::serialPort(QStringLiteral("COM3"), -1));
    bench->driver.setResult(QStringLiteral("GetStatus()"), -1, QStringLiteral("Нет связи"));
    // The operator stops the search from another thread during the fifth
    // attempt: model 47 at its first speed.
    int attempts = 0;
    bench->driver.onCall(QStringLiteral("GetStatus()"), [bridge, &attempts]() {
        if (++attempts == 5) {
            std::thread operatorThread([bridge]() { bridge->stopScanOnCurrentPort(); });
            // Joining inside the callback makes sure the request has been made before the fifth
            // attempt returns; otherwise the search could move on first. It also means that
            // stopScanOnCurrentPort() must not wait for the search to end, since the search is
            // waiting here.
            operatorThread.join();
        }
    });

    QVERIFY(!bridge->scanOnCurrentPort());

    QCOMPARE(attempts, 5);
    // The first four models have one speed each, which makes four attempts; the fifth is model 47
    // at 115200, code 18. Its next speed would have added code 14.
    QCOMPARE(writtenNumbers(bench->driver, QStringLiteral("Model")), (QList<int>{41, 45, 31, 15, 47}));
    QCOMPARE(writtenNumbers(bench->driver, QStringLiteral("BaudRate")), (QList<int>{18, 18, 18, 18, 18}));
    QCOMPARE(bridge->lastPrinterError(), PrinterDevice::UnknowError);
    // The stop replaces the connection error left by the silent attempts, so a caller can tell the
    // two apart.
    QCOMPARE(bridge->lastErrorText(), QStringLiteral("Scan was stopped"));
}

// With the driver's own settings there is nothing to search through: the device is connected once,
// no model is written, and it is disabled again although it was found.
void AtolConnectionTest::searchOnComDriverPort()
{
    Bench bench(new AtolBench);
    bench->bridge().setPort(TestSupport::comDriverPort());
    QVERIFY(bench->bridge().scanOnCurrentPort());
    QVERIFY(!bench->bridge().isEnable());
    QVERIFY(bench->driver.sent().contains(QStringLiteral("DeviceEnabled = false")));
    QVERIFY(bench->driver.written(QStringLiteral("Model")).isEmpty());
}

QTEST_GUILESS_MAIN(AtolConnectionTest)
#include "tst_atolconnection.moc"
