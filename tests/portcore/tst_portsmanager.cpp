/*
 * Checks the ports manager together with the stores that keep port settings. A manager holds ports
 * by name, a store holds one settings group per port name, and load, save and update carry hashes
 * between the two. Tests that need known ports use a manager with a made-up port list, and those
 * that need a port that really opens use a pseudo-terminal. Stores are handed to the manager as
 * addresses of local objects, so the manager must not delete them. The last group of tests calls
 * the stores directly, and log messages are compared as exact text throughout.
 */
#include <support/eventwaits.h>
#include <support/ptypair.h>

#include <support/settingsfiletest.h>

#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <portcore/abstractserialport.h>
#include <portcore/nullmanagerportsettings.h>
#include <portcore/portsfactory.h>
#include <portcore/portsmanager.h>
#include <portcore/qserialportwrapper.h>
#include <portcore/standardmanagerportsettings.h>

#include <QSerialPortInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace PortSystem;

using Settings = QHash<QString, QString>;

namespace {

// A manager whose machine has the serial ports the test names.
class FakeMachinePortsManager : public PortsManager
{
public:
    explicit FakeMachinePortsManager(const QList<QSharedPointer<AbstractPort>>& machinePorts)
        : m_machinePorts(machinePorts)
    {
        // Called from this constructor's body, when m_machinePorts is filled and virtual calls
        // reach the override below. During the base constructor a call to avaibleSerialPorts()
        // would still run the base version.
        initialize();
    }

    // The list holds shared pointers, so a test that keeps one of them works on the same port
    // object as the list.
    QList<QSharedPointer<AbstractPort>> avaibleSerialPorts() const override { return m_machinePorts; }

private:
    QList<QSharedPointer<AbstractPort>> m_machinePorts;
};

// Without a rate the port keeps its unset "-1" values, which the manager refuses to save as empty
// settings. With a rate all five line settings are filled in and the timeout keeps its default.
// The cast relies on the factory returning an AbstractSerialPort.
QSharedPointer<AbstractPort> serialPort(const QString& name, int baudRate = -1)
{
    QSharedPointer<AbstractPort> port = PortsFactory::createSerialPort(name);
    if (baudRate != -1) {
        auto* serial = dynamic_cast<AbstractSerialPort*>(port.data());
        serial->setBaudRate(BaudRate(baudRate));
        serial->setDataBits(Data8);
        serial->setParity(NoParity);
        serial->setStopBits(OneStop);
        serial->setFlowControl(NoFlowControl);
    }
    return port;
}

// Has the same six keys that a serial port gives out. The rate differs from both the unset "-1"
// and the 9600 used elsewhere, so a load or an overwrite shows in the result.
const Settings storedSerial = {
    {"BaudRate", "19200"}, {"DataBits", "8"}, {"Parity", "0"},
    {"StopBits", "1"}, {"Flow", "0"}, {"Timeout", "100"},
};

} // namespace

// The settings object, its temporary directory, the log and logged() come from the base class, and
// the tests use them between openSettings() and closeSettings().
class PortsManagerTest : public TestSupport::SettingsFileTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionRegistersMachinePorts();
    void portNamesNeverNest();
    void unknownPortIsNull();
    void registerPort();
    void registerPortByNameAndLocation();
    void registerPortBeforeTheMachinePortsAreListed();
    void registerPortRefusals_data();
    void registerPortRefusals();
    void avaiblePortsSortsAndSkipsOpenPorts();
    void loadPortSettings();
    void savePortSettings();
    void saveWithNullStoreFails();
    void updateSettingsRemovesOnlyUnusable();
    void replacingStoreReloadsNothing();

    void storeLayoutAndRoundTrip();
    void storeRefusals();
    void storeRemovesOnlyChildGroups();
    void storeGroupName();
    void storeWithoutSettingsUsesDefault();
    void nullStore();
};

void PortsManagerTest::init()
{
    openSettings();
}

void PortsManagerTest::cleanup()
{
    closeSettings();
}

void PortsManagerTest::constructionRegistersMachinePorts()
{
    PortsManager manager;
    // The machine's ports are listed and registered when a port is first
    // looked at.
    QCOMPARE(logged(Log4Qt::Level::INFO_INT),
             (QStringList{"PortsManager: Start update port settings", "PortsManager: Stop update ports settings"}));
    QVERIFY(manager.ports().contains(QStringLiteral("ActiveXPort")));
    QVERIFY(manager.port(QStringLiteral("ActiveXPort")));
    QVERIFY(manager.avaiblePorts().contains(QStringLiteral("ActiveXPort")));
    QVERIFY(manager.avaibleParallelPorts().isEmpty());
    // With no store set the manager answers with a null store object rather than a null pointer,
    // so its callers can use the result directly.
    QVERIFY(dynamic_cast<NullManagerPortSettings*>(manager.managerSettings()));
    // Linux ports are named as the platform names them ("ttyS0"), never by path.
    QStringList expected{"ActiveXPort"};
    // The expected names are taken from the platform at run time, so the test holds on a machine
    // with no serial ports as well as on one with several.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        expected << info.portName();
    expected.sort();
    QStringList names = manager.ports();
    names.sort();
    QCOMPARE(names, expected);
    // Compared without sorting because avaiblePorts() promises sorted names; ports() makes no such
    // promise and is sorted above first.
    QCOMPARE(manager.avaiblePorts(), expected);

    QCOMPARE(logged(Log4Qt::Level::DEBUG_INT).first(), QStringLiteral("PortsManager: I'am created"));
    const QStringList info = logged(Log4Qt::Level::INFO_INT);
    // Index 2 is the first message after the two that construction logged.
    QCOMPARE(info.at(2), QStringLiteral("PortsManager: Start load ports"));
    QCOMPARE(info.last(), QStringLiteral("PortsManager: Stop load ports"));
    // The ports were looked at several times above, yet loading is logged once: the list is taken
    // at the first look and then kept.
    QCOMPARE(info.filter(QStringLiteral("PortsManager: Start load ports")).size(), 1);
}

void PortsManagerTest::portNamesNeverNest()
{
    PortsManager manager;
    // A port name becomes a settings group, and QSettings reads a slash as a step into a subgroup.
    // A port called "dev/ttyS0" would be stored under ports/dev/ttyS0, where the group found
    // directly below "ports" is "dev", which matches no port.
    for (const QString& name : manager.ports()) {
        QVERIFY2(!name.contains(QLatin1Char('/')), qPrintable(name));
        QVERIFY2(!name.contains(QLatin1Char('\\')), qPrintable(name));
    }
    // A Linux port named like "ttyUSB0" keeps its settings in a group of its
    // own that the reconciliation finds again.
    StandardManagerPortSettings store(m_settings.data());
    FakeMachinePortsManager fake({serialPort("ttyUSB0", 9600)});
    fake.setManagerSettings(&store);
    QVERIFY(fake.savePortSettings(QStringLiteral("ttyUSB0")));
    // An update removes groups that have no port of the same name, so the group surviving it shows
    // that the stored name and the registered name agree.
    fake.updateSettings();
    QCOMPARE(store.loadPorts(), QStringList{"ttyUSB0"});
    QCOMPARE(m_settings->value(QStringLiteral("ports/ttyUSB0/BaudRate")).toString(), QStringLiteral("9600"));
}

void PortsManagerTest::unknownPortIsNull()
{
    PortsManager manager;
    // A lookup that fails gives a null pointer and does not create a port, so callers have to test
    // the result before using it.
    QVERIFY(manager.port(QStringLiteral("COM42")).isNull());
    QVERIFY(manager.port(QString()).isNull());
}

void PortsManagerTest::registerPort()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    PortsManager manager;
    // Name and location are separate arguments: the port is known and stored as "ttyPTY", while
    // the device path is used only for reaching the device.
    const QSharedPointer<AbstractPort> port = PortsFactory::createSerialPort(QStringLiteral("ttyPTY"), pty.slavePath());
    QVERIFY(manager.registerPort(port));
    QCOMPARE(manager.port(QStringLiteral("ttyPTY")), port);
    QVERIFY(manager.avaiblePorts().contains(QStringLiteral("ttyPTY")));
    QVERIFY(logged(Log4Qt::Level::INFO_INT).contains(QStringLiteral("PortsManager: Registred port ttyPTY")));

    // Its settings are kept like those of a port the platform lists.
    StandardManagerPortSettings store(m_settings.data());
    manager.setManagerSettings(&store);
    // One setting is enough for a save to go through; the other four are still unset here. A port
    // with none set is refused, as savePortSettings() shows for COM3.
    dynamic_cast<AbstractSerialPort*>(port.data())->setBaudRate(Baud115200);
    QVERIFY(manager.savePortSettings(QStringLiteral("ttyPTY")));
    manager.updateSettings();
    QCOMPARE(store.loadPorts(), QStringList{"ttyPTY"});

    // A port registered again under the name takes its place.
    const QSharedPointer<AbstractPort> again = PortsFactory::createSerialPort(QStringLiteral("ttyPTY"), pty.slavePath());
    // registerPort() replaces a port of the same name, whereas registerSerialPort() refuses a name
    // that is taken. Code that must not displace an existing port needs the second.
    QVERIFY(manager.registerPort(again));
    QCOMPARE(manager.port(QStringLiteral("ttyPTY")), again);

    QVERIFY(!manager.registerPort(QSharedPointer<AbstractPort>()));
    // The shared pointer is the sole owner of this port, so a refused registration frees it at the
    // end of the statement.
    QVERIFY(!manager.registerPort(QSharedPointer<AbstractPort>(new QSerialPortWrapper(QStringLiteral("dev/ttyX")))));
    QVERIFY(!manager.registerPort(QSharedPointer<AbstractPort>(new QSerialPortWrapper(QString()))));
    QVERIFY(manager.port(QStringLiteral("dev/ttyX")).isNull());
}

void PortsManagerTest::registerPortByNameAndLocation()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    StandardManagerPortSettings store(m_settings.data());
    // Stored before the port exists, like settings left over from an earlier run. Calling
    // updateSettings() before COM3 is registered would remove them as unused.
    QVERIFY(store.savePortSettings(storedSerial, QStringLiteral("COM3")));
    PortsManager manager;
    manager.setManagerSettings(&store);
    // This first look also makes the manager list the machine's ports and log it. It has to come
    // before the clear(), or those messages would join the single INFO line expected below.
    QVERIFY(!manager.ports().contains(QStringLiteral("COM3")));
    m_log->clear();

    QVERIFY(manager.registerSerialPort(QStringLiteral("COM3"), pty.slavePath()));

    QCOMPARE(logged(Log4Qt::Level::INFO_INT), QStringList{"PortsManager: Registred port COM3"});
    QVERIFY(manager.ports().contains(QStringLiteral("COM3")));
    QVERIFY(manager.avaiblePorts().contains(QStringLiteral("COM3")));
    // Its stored settings load as any listed port's do, and it opens by its location.
    QVERIFY(manager.loadPortSettings(QStringLiteral("COM3")));
    const QSharedPointer<AbstractPort> port = manager.port(QStringLiteral("COM3"));
    QCOMPARE(dynamic_cast<AbstractSerialPort*>(port.data())->baudRate(), Baud19200);
    // Opening succeeds only if the pseudo-terminal's path is used, as the port's name is not the
    // name of that device.
    QVERIFY(port->open());
    pty.writeToDevice("ping");
    // Bytes cross the pseudo-terminal in their own time, so both directions are read with a
    // waiting limit instead of expecting the data to be there at once.
    QCOMPARE(port->readCommand(TestSupport::untilTheTestTimesOut), QByteArray("ping"));
    QVERIFY(port->sendCommand("pong"));
    QCOMPARE(pty.readFromDevice(4, TestSupport::untilTheTestTimesOut), QByteArray("pong"));
    port->close();
}

void PortsManagerTest::registerPortBeforeTheMachinePortsAreListed()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QStringList expected{"ActiveXPort", "ttyPTY"};
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        expected << info.portName();

    // The machine's list, not yet taken, counts at once: a name on it is
    // taken, and nothing registered before it is replaced.
    PortsManager manager;
    // The list starts with two fixed names, so a size above 2 means that the platform reported at
    // least one port and last() is its name. This is then the manager's first call, and the
    // refusal shows that the machine's list is taken before the name is checked. Without such a
    // port the step is skipped.
    if (expected.size() > 2)
        QVERIFY(!manager.registerSerialPort(expected.last(), pty.slavePath()));
    QVERIFY(manager.registerSerialPort(QStringLiteral("ttyPTY"), pty.slavePath()));

    // Sorting has to wait until here, because last() above relies on the platform's ports standing
    // at the end.
    expected.sort();
    QStringList names = manager.ports();
    names.sort();
    QCOMPARE(names, expected);
}

void PortsManagerTest::registerPortRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    // ActiveXPort is registered by the manager itself, so this name is taken on whatever machine
    // the test runs.
    QTest::newRow("taken") << "ActiveXPort" << "PortsManager: Fail register port ActiveXPort.Port already registred";
    // The message puts the name just before the full stop, so an empty name leaves "port ." in the
    // text.
    QTest::newRow("empty") << "" << "PortsManager: Fail register port .Incorrect port name";
    QTest::newRow("nesting") << "dev/ttyS0" << "PortsManager: Fail register port dev/ttyS0.Incorrect port name";
}

void PortsManagerTest::registerPortRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    PortsManager manager;
    // Taking the names first also gets the listing of the machine's ports, with its log messages,
    // out of the way before the clear().
    const QStringList before = manager.ports();
    m_log->clear();
    QVERIFY(!manager.registerSerialPort(name, QStringLiteral("/dev/null")));
    QCOMPARE(logged(Log4Qt::Level::ERROR_INT), QStringList{error});
    // Only the count is compared, since the order of ports() is not something to rely on.
    QCOMPARE(manager.ports().size(), before.size());
    QVERIFY(manager.port(QStringLiteral("ActiveXPort")));
}

void PortsManagerTest::avaiblePortsSortsAndSkipsOpenPorts()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QSharedPointer<AbstractPort> open = PortsFactory::createSerialPort(QStringLiteral("ttyPTY"), pty.slavePath());
    dynamic_cast<AbstractSerialPort*>(open.data())->setBaudRate(Baud9600);
    // The names are passed in unsorted on purpose, with COM2 ahead of COM10 and COM1 last.
    FakeMachinePortsManager manager({serialPort("COM2"), serialPort("COM10"), open, serialPort("COM1")});
    // Opened through the manager's own pointer, so it is the registered object that is open when
    // the free ports are listed.
    QVERIFY(manager.port(QStringLiteral("ttyPTY"))->open());

    QStringList expected = manager.ports();
    expected.removeOne(QStringLiteral("ttyPTY"));
    // Names sort as text, character by character, not by port number: COM1, COM10, COM2, because
    // '1' comes before '2' in the fourth place. ActiveXPort leads since 'A' comes before 'C'.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(manager.avaiblePorts(), expected);
    const QStringList avaible = manager.avaiblePorts();
    QVERIFY(avaible.indexOf(QStringLiteral("COM1")) < avaible.indexOf(QStringLiteral("COM10")));
    QVERIFY(avaible.indexOf(QStringLiteral("COM10")) < avaible.indexOf(QStringLiteral("COM2")));
    QVERIFY(avaible.indexOf(QStringLiteral("ActiveXPort")) < avaible.indexOf(QStringLiteral("COM1")));
}

void PortsManagerTest::loadPortSettings()
{
    StandardManagerPortSettings store(m_settings.data());
    QVERIFY(store.savePortSettings(storedSerial, QStringLiteral("COM2")));
    store.savePortSettings(storedSerial, QStringLiteral("ActiveXPort"));
    FakeMachinePortsManager manager({serialPort("COM2"), serialPort("COM3")});
    manager.setManagerSettings(&store);
    m_log->clear();

    // An unregistered name fails in the manager itself, with the manager's own error, whether or
    // not anything is stored for it.
    QVERIFY(!manager.loadPortSettings(QStringLiteral("COM9")));
    QCOMPARE(logged(Log4Qt::Level::ERROR_INT),
             QStringList{"PortsManager: Fail load port settings for port COM9.Port unregistred."});

    m_log->clear();
    // This port accepts the stored hash but describes its settings as empty text, which is why the
    // expected message has two blanks in a row.
    QVERIFY(manager.loadPortSettings(QStringLiteral("ActiveXPort")));
    QCOMPARE(logged(Log4Qt::Level::INFO_INT), QStringList{"PortsManager: Loaded settings  for port ActiveXPort"});

    m_log->clear();
    QVERIFY(manager.loadPortSettings(QStringLiteral("COM2")));
    auto* serial = dynamic_cast<AbstractSerialPort*>(manager.port(QStringLiteral("COM2")).data());
    QCOMPARE(serial->baudRate(), Baud19200);
    // The expected text is built after the load, when the port already describes the new values.
    // It ends in a blank of its own, so two blanks stand before "for" here too.
    QCOMPARE(logged(Log4Qt::Level::INFO_INT),
             QStringList{QStringLiteral("PortsManager: Loaded settings %1 for port COM2").arg(serial->settingsToString())});

    // Nothing stored: the port refuses the empty hash and the store is left alone.
    m_log->clear();
    // The port, not the manager, reports this failure: its settings object logs the error and the
    // manager only passes on false.
    QVERIFY(!manager.loadPortSettings(QStringLiteral("COM3")));
    QCOMPARE(logged(Log4Qt::Level::ERROR_INT),
             QStringList{"SerialPortSettings: Fail load serial port settigns from hash.Incorrect hash data"});
    // The two are COM2 and ActiveXPort, so the failed load neither created a group for COM3 nor
    // removed another.
    QCOMPARE(store.loadPorts().size(), 2);
}

void PortsManagerTest::savePortSettings()
{
    StandardManagerPortSettings store(m_settings.data());
    FakeMachinePortsManager manager({serialPort("COM2", 19200), serialPort("COM3")});
    manager.setManagerSettings(&store);
    m_log->clear();

    QVERIFY(!manager.savePortSettings(QStringLiteral("COM9")));
    // COM3 is registered but was built without a rate, so it fails for a different reason than
    // COM9 and logs a different message.
    QVERIFY(!manager.savePortSettings(QStringLiteral("COM3")));
    QCOMPARE(logged(Log4Qt::Level::ERROR_INT),
             (QStringList{"PortsManager: Fail save port settings for port COM9.Port unregistred.",
                          "PortsManager: Fail save port settings for port COM3.Settings is empty."}));

    QVERIFY(manager.savePortSettings(QStringLiteral("COM2")));
    QCOMPARE(logged(Log4Qt::Level::INFO_INT),
             QStringList{QStringLiteral("PortsManager: Saved settings %1 for port COM2")
                             .arg(manager.port(QStringLiteral("COM2"))->settingsToString())});
    m_settings->sync();

    QSettings file(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("ports/COM2"));
    // Six keys are the five line settings plus the timeout, all directly inside the port's own
    // group.
    QCOMPARE(file.childKeys().size(), 6);
    QCOMPARE(file.value(QStringLiteral("BaudRate")).toString(), QStringLiteral("19200"));
    QCOMPARE(file.value(QStringLiteral("Timeout")).toString(), QStringLiteral("100"));
}

void PortsManagerTest::saveWithNullStoreFails()
{
    // No store is set, so the null store is in place. The port itself has complete settings, which
    // leaves the store's refusal as the one reason for the failure. Nothing is logged for it at
    // INFO or ERROR level, so a caller learns of it from the return value alone.
    FakeMachinePortsManager manager({serialPort("COM2", 19200)});
    m_log->clear();
    QVERIFY(!manager.savePortSettings(QStringLiteral("COM2")));
    QVERIFY(logged(Log4Qt::Level::INFO_INT).isEmpty());
    QVERIFY(logged(Log4Qt::Level::ERROR_INT).isEmpty());
}

void PortsManagerTest::updateSettingsRemovesOnlyUnusable()
{
    StandardManagerPortSettings store(m_settings.data());
    store.savePortSettings(storedSerial, QStringLiteral("COM2"));
    // Complete settings, but no port of this name is registered, which makes them unused.
    store.savePortSettings(storedSerial, QStringLiteral("COM99"));
    // The opposite case: the port exists, but it refuses a hash whose five line settings are all
    // empty, which makes the entry incorrect.
    store.savePortSettings(Settings{{"BaudRate", ""}, {"DataBits", ""}, {"Parity", ""}, {"StopBits", ""}, {"Flow", ""}},
                           QStringLiteral("COM10"));
    FakeMachinePortsManager manager({serialPort("COM2"), serialPort("COM10")});
    manager.setManagerSettings(&store);
    m_log->clear();

    manager.updateSettings();

    QCOMPARE(store.loadPorts(), QStringList{"COM2"});
    // The update does more than tidy the store: it also puts the surviving settings into the port,
    // which was unset before.
    QCOMPARE(dynamic_cast<AbstractSerialPort*>(manager.port(QStringLiteral("COM2")).data())->baudRate(), Baud19200);
    QStringList warnings = logged(Log4Qt::Level::WARN_INT);
    // Which entry is dealt with first is left open, so the warnings are sorted; "incorrect" then
    // comes before "unused".
    warnings.sort();
    QCOMPARE(warnings, (QStringList{"PortsManager: Removed incorrect settings for port COM10",
                                    "PortsManager: Removed unused settings for port COM99"}));
    const QString loaded = QStringLiteral("PortsManager: Loaded settings %1 for port COM2")
                               .arg(manager.port(QStringLiteral("COM2"))->settingsToString());
    // A single update logs the load of COM2 twice, and both messages are pinned between the start
    // and stop lines. Changing how often an update loads a port means changing this list.
    QCOMPARE(logged(Log4Qt::Level::INFO_INT),
             (QStringList{"PortsManager: Start update port settings", loaded, loaded,
                          "PortsManager: Stop update ports settings"}));
}

void PortsManagerTest::replacingStoreReloadsNothing()
{
    StandardManagerPortSettings store(m_settings.data());
    store.savePortSettings(storedSerial, QStringLiteral("COM99"));
    FakeMachinePortsManager manager({serialPort("COM2")});
    // Only the store is exchanged. COM99 has no port and updateSettings() would remove it, yet it
    // is still there below, so whoever sets a store has to ask for the update separately.
    manager.setManagerSettings(&store);
    // QCOMPARE needs both sides to have the same type, hence the cast to the base pointer.
    QCOMPARE(manager.managerSettings(), static_cast<AbstractManagerPortSettings*>(&store));
    QCOMPARE(store.loadPorts(), QStringList{"COM99"});

    // A null pointer brings back the null store, so managerSettings() still returns an object
    // afterwards.
    manager.setManagerSettings(nullptr);
    QVERIFY(dynamic_cast<NullManagerPortSettings*>(manager.managerSettings()));
}

void PortsManagerTest::storeLayoutAndRoundTrip()
{
    StandardManagerPortSettings store(m_settings.data());
    QCOMPARE(store.groupName(), QStringLiteral("ports"));
    QVERIFY(store.savePortSettings(storedSerial, QStringLiteral("COM2")));
    // A second save merges into the group instead of replacing it: BaudRate turns from 19200 to
    // 9600 and the other five keys stay. Leaving a key out of the hash therefore does not delete
    // it from the store.
    QVERIFY(store.savePortSettings(Settings{{"BaudRate", "9600"}}, QStringLiteral("COM2")));
    QCOMPARE(store.loadPorts(), QStringList{"COM2"});
    Settings expected = storedSerial;
    expected.insert(QStringLiteral("BaudRate"), QStringLiteral("9600"));
    QCOMPARE(store.loadPortSettings(QStringLiteral("COM2")), expected);
    QVERIFY(store.loadPortSettings(QStringLiteral("COM5")).isEmpty());
    // An empty name gives the same empty hash as an unknown port, so the result does not tell the
    // two apart.
    QVERIFY(store.loadPortSettings(QString()).isEmpty());

    // QSettings may hold changes in memory for a while, and the raw file read below sees only what
    // has been written out.
    m_settings->sync();
    QFile file(m_dir->filePath(QStringLiteral("settings.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains(QStringLiteral("[ports]")));
    // In the INI format the first group becomes the section and the remaining path is joined with
    // backslashes, so ports/COM2/BaudRate stands as COM2\BaudRate under [ports].
    QVERIFY(text.contains(QStringLiteral("COM2\\BaudRate=9600")));
    // The store works on a QSettings object that others use too. A group left open would be put in
    // front of their keys from then on.
    QVERIFY(m_settings->group().isEmpty());
}

void PortsManagerTest::storeRefusals()
{
    StandardManagerPortSettings store(m_settings.data());
    m_log->clear();
    QVERIFY(!store.savePortSettings(storedSerial, QString()));
    store.removePortSettings(QString());
    QCOMPARE(logged(Log4Qt::Level::ERROR_INT),
             (QStringList{"StandardManagerPortSettings: Fail save port settings.Port name is empty",
                          "StandardManagerPortSettings: Fail remove port settings.Port name is empty"}));

    m_log->clear();
    Settings withEmptyKey = storedSerial;
    withEmptyKey.insert(QString(), QStringLiteral("x"));
    // The other six entries are valid, so the empty key alone makes the save fail, and the keys
    // are checked while writing, not beforehand.
    QVERIFY(!store.savePortSettings(withEmptyKey, QStringLiteral("COM4")));
    QCOMPARE(logged(Log4Qt::Level::ERROR_INT),
             QStringList{"StandardManagerPortSettings: Fail save port settings for port COM4.Key settings is empty"});
    // What came before the empty key stays written; nothing after it is.
    const Settings written = store.loadPortSettings(QStringLiteral("COM4"));
    // QHash has no fixed order, so the empty key may turn up first, last or in between, and the
    // number of keys written before it varies from run to run. The test can only ask for fewer
    // than all seven, with right values for those present.
    QVERIFY(written.size() < withEmptyKey.size());
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        QCOMPARE(it.value(), storedSerial.value(it.key()));
    // The early return on the empty key has to close the opened group as well.
    QVERIFY(m_settings->group().isEmpty());
}

void PortsManagerTest::storeRemovesOnlyChildGroups()
{
    StandardManagerPortSettings store(m_settings.data());
    store.savePortSettings(storedSerial, QStringLiteral("COM2"));
    store.savePortSettings(storedSerial, QStringLiteral("com3"));
    // A plain value at the place where a port's group would be; it is no port entry, so removing
    // port COM5 must leave it alone.
    m_settings->setValue(QStringLiteral("ports/COM5"), QStringLiteral("plain key"));

    store.removePortSettings(QStringLiteral("COM5"));
    // Only "com3" is stored, and names are matched with their case, so this removes nothing.
    store.removePortSettings(QStringLiteral("COM3"));
    store.removePortSettings(QStringLiteral("COM2"));

    QCOMPARE(m_settings->value(QStringLiteral("ports/COM5")).toString(), QStringLiteral("plain key"));
    // COM5 is missing from the list although its value still exists, because only groups count as
    // ports.
    QCOMPARE(store.loadPorts(), QStringList{"com3"});
}

void PortsManagerTest::storeGroupName()
{
    StandardManagerPortSettings store(m_settings.data());
    m_log->clear();
    // With an empty group name the ports would land at the top level of the settings, so the store
    // warns and uses "ports".
    store.setGroupName(QString());
    QCOMPARE(store.groupName(), QStringLiteral("ports"));
    QCOMPARE(logged(Log4Qt::Level::WARN_INT),
             QStringList{"StandardManagerPortSettings: Incorrect group name = .Use group name = ports"});
    store.setGroupName(QStringLiteral("lines"));
    QVERIFY(store.savePortSettings(storedSerial, QStringLiteral("COM2")));
    QCOMPARE(m_settings->value(QStringLiteral("lines/COM2/DataBits")).toString(), QStringLiteral("8"));
}

void PortsManagerTest::storeWithoutSettingsUsesDefault()
{
    // A default QSettings object would otherwise use the real user's settings. The path has to be
    // set first, since it does not affect QSettings objects that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
    // A QSettings built without arguments takes its place from these two names, so the store's
    // object and the one read at the end meet in the same settings.
    QCoreApplication::setOrganizationName(QStringLiteral("TellaryTest"));
    QCoreApplication::setApplicationName(QStringLiteral("portsmanager"));
    m_log->clear();
    {
        // The enclosing block ends the store's life before the DEBUG messages are compared, so
        // that its "deleted" line is among them.
        StandardManagerPortSettings store(nullptr);
        QVERIFY(store.savePortSettings(storedSerial, QStringLiteral("COM2")));
        QCOMPARE(store.loadPortSettings(QStringLiteral("COM2")), storedSerial);
    }
    QCOMPARE(logged(Log4Qt::Level::WARN_INT),
             QStringList{"StandardManagerPortSettings: Incorrect QSettings object.Use default QSettings object."});
    QCOMPARE(logged(Log4Qt::Level::DEBUG_INT),
             (QStringList{"StandardManagerPortSettings: I'am created", "StandardManagerPortSettings: I'am deleted"}));
    // Reading through a separate default object shows that the values went to the application's
    // default settings and outlived the store.
    QSettings defaults;
    QCOMPARE(defaults.value(QStringLiteral("ports/COM2/BaudRate")).toString(), QStringLiteral("19200"));
}

void PortsManagerTest::nullStore()
{
    NullManagerPortSettings store;
    QVERIFY(store.loadPorts().isEmpty());
    // The refused save is what makes the manager's own save fail while no real store is set;
    // loading and removing simply have no effect.
    QVERIFY(!store.savePortSettings(storedSerial, QStringLiteral("COM2")));
    store.removePortSettings(QStringLiteral("COM2"));
    QVERIFY(store.loadPortSettings(QStringLiteral("COM2")).isEmpty());
}

// As the test class is defined in this source, its moc output is included right after the
// generated main().
QTEST_MAIN(PortsManagerTest)
#include "tst_portsmanager.moc"
