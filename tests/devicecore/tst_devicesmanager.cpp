/*
 * Drives DevicesManager with a temporary settings file, plug-ins loaded once for the whole run and
 * printers made by the tests. initTestCase() loads the plug-ins; init() then builds a new log
 * appender, settings store and manager for each test and resets the shared plug-in objects. Tests
 * steer those objects through dynamic properties and read call counts back the same way. Devices
 * are stored under ids that deviceNameToId() makes from their names, so an expected id has to
 * change along with the name it stands for.
 */
#include <support/eventwaits.h>

#include <devicecore/abstractscanner.h>
#include <devicecore/devicesmanager.h>
#include <devicecore/printerdevice.h>
#include <devicecore/standardmanagerdevicesettings.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <plugincore/pluginsmanager.h>
#include <portcore/abstractport.h>
#include <portcore/portsmanager.h>
#include <portcore/qserialportwrapper.h>
#include <portcore/standardmanagerportsettings.h>

#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace DeviceCore;

using Settings = QHash<QString, QString>;

namespace {

// A printer made by the program itself rather than by a plug-in.
class LocalPrinter : public PrinterDevice
{
public:
    explicit LocalPrinter(const QString& name) { m_deviceName = name; }

    // Changes the name without telling the manager, which may already hold the printer under the
    // old one.
    void rename(const QString& name) { m_deviceName = name; }

    QHash<int, QString> supportedModels() override { return {}; }
    void setModel(int) override {}
    QString firmwareVersion() override { return QString(); }
    PrinterStates queryPrinterState() override { return PrinterStates(); }
    bool enable() override
    {
        // Counts calls instead of state changes, so a test can tell an enable() the manager
        // skipped from one it made again.
        ++enableCount;
        m_isEnable = true;
        return true;
    }
    void disable() override
    {
        ++disableCount;
        m_isEnable = false;
    }
    bool printString(QString) override { return true; }
    bool cut() override { return true; }
    bool feed() override { return true; }

    int enableCount = 0;
    int disableCount = 0;
};

// Gives a plug-in as a plain QObject, which is enough for its properties. The tests use the result
// unchecked, so the name has to be that of a loaded plug-in.
QObject* pluginObject(const QString& name)
{
    return PluginsSystem::PluginsManager::instance()->plugin(name).data();
}

} // namespace

// The manager and its settings belong to a single test, while the plug-in objects and the ports
// manager live for the whole run. Whatever a test changes on those has to be put back, by init()
// or by the test itself.
class DevicesManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void instanceIsShared();
    void deviceIds_data();
    void deviceIds();
    void loadsDeviceFromSettings();
    void loadsDeviceOnRegisteredSerialPort();
    void malformedSettingsAreRemoved_data();
    void malformedSettingsAreRemoved();
    void deviceThatDoesNotStartKeepsSettings_data();
    void deviceThatDoesNotStartKeepsSettings();
    void deviceNotInServiceIsLookedForAgain();
    void renamedDeviceMovesToNewId();
    void secondLoadFindsDevicesLoaded();
    void fiscalRegisterGetsPasswordBeforeEnable();
    void registerDevice();
    void saveDevice();
    void defaultPrinter();
    void printersComeInTheOrderOfTheirIds_data();
    void printersComeInTheOrderOfTheirIds();
    void enableAndDisableAll();
    void systemPrinterWithoutPrinters();
    void systemPrinterOfTheSystem();
    void scannerRelay();
    void scanWithoutScanners();
    void scanNotStarted();
    void scannerDriverKeptForSameName();
    void unknownScannerDriver();

private:
    QStringList logged(Log4Qt::Level level) const { return m_log->messages(level); }
    void storeDevice(const QString& name, const Settings& settings);

    QSharedPointer<Log4Qt::MemoryAppender> m_log;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<QSettings> m_settings;
    // Works on m_settings and is used by m_manager; cleanup() releases the three from the user
    // down to the used.
    QScopedPointer<StandardManagerDeviceSettings> m_store;
    QScopedPointer<DevicesManager> m_manager;
};

void DevicesManagerTest::initTestCase()
{
    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    plugins->setSearchDeep(1);
    // The path is set and loaded folder by folder; the objects found are shared by every test from
    // then on.
    for (const char* folder : {DEVICECORE_TEST_PLUGINS, FAKESCANNER_PLUGINS}) {
        plugins->setPluginPath(QLatin1String(folder));
        plugins->loadPlugins();
    }
    // Qt Test runs no test after a failure in initTestCase(), so a missing plug-in shows here and
    // not as a null object later.
    QCOMPARE(plugins->findWithType(QStringLiteral("printer")).size(), 2);
    QCOMPARE(plugins->findWithType(QStringLiteral("scanner")), QStringList{QStringLiteral("fakescanner")});
}

void DevicesManagerTest::init()
{
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_log);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->setLevel(Log4Qt::Level::ALL_INT);
    m_dir.reset(new QTemporaryDir);
    m_settings.reset(new QSettings(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
    m_store.reset(new StandardManagerDeviceSettings(m_settings.data()));
    m_manager.reset(new DevicesManager);
    m_manager->setManagerSettings(m_store.data());

    // The plug-in objects are shared by every test: put them back as new.
    QObject* printer = pluginObject(QStringLiteral("fakeprinter"));
    // Setting an invalid QVariant removes a dynamic property, which brings back its default:
    // enable() succeeds.
    printer->setProperty("enableResult", QVariant());
    // Set and not merely removed: the printer keeps the last name it was given, so after
    // renamedDeviceMovesToNewId() an unset property would leave it called New Name.
    printer->setProperty("nameAfterEnable", QStringLiteral("FakePrinter"));
    printer->setProperty("enableCount", 0);
    QObject* scanner = pluginObject(QStringLiteral("fakescanner"));
    for (const char* name : {"scanners", "selectResult", "prepareResult", "openCount", "closeCount"})
        scanner->setProperty(name, QVariant());
    // Drops what the setup itself logged, since many tests compare whole lists of messages.
    m_log->clear();
}

void DevicesManagerTest::cleanup()
{
    // The order matters: the manager holds a pointer to the store and the store one to the
    // QSettings object, which writes its pending values as it is destroyed and needs the directory
    // for that.
    m_manager.reset();
    m_store.reset();
    m_settings.reset();
    m_dir.reset();
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_log);
}

// Stores settings under the id of the name, as the manager looks for them. A failed QVERIFY
// returns from this helper only: the calling test is marked as failed but runs on.
void DevicesManagerTest::storeDevice(const QString& name, const Settings& settings)
{
    QVERIFY(m_store->saveDeviceSettings(settings, DevicesManager::deviceNameToId(name)));
}

void DevicesManagerTest::instanceIsShared()
{
    QVERIFY(DevicesManager::instance());
    QCOMPARE(DevicesManager::instance(), DevicesManager::instance());
}

void DevicesManagerTest::deviceIds_data()
{
    // Expected ids made with: printf '%s' "$name" | basenc --base64url | tr -d '='
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::newRow("plain") << "FakePrinter" << "RmFrZVByaW50ZXI";
    // Two bytes are 16 bits, which fill three characters of six bits each; the equals sign that
    // would pad them to four is left out.
    QTest::newRow("length not a multiple of three") << "ab" << "YWI";
    // The nine Cyrillic letters take two bytes each in UTF-8 and the other three characters one,
    // which makes 21 bytes and so 28 characters without padding.
    QTest::newRow("outside ASCII") << QStringLiteral("Штрих-М ФР-К") << "0KjRgtGA0LjRhS3QnCDQpNCgLdCa";
    // The last six bits are 62, a plus sign in plain Base64 and a hyphen in the URL-safe alphabet.
    // That alphabet has no slash either, which would split an id used as a settings key.
    QTest::newRow("URL-safe alphabet") << QStringLiteral("?\x3f>") << "Pz8-";
}

void DevicesManagerTest::deviceIds()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QCOMPARE(DevicesManager::deviceNameToId(name), id);
    // Ids have to turn back into names, since a stored device may have no title to take the name
    // from.
    QCOMPARE(DevicesManager::deviceIdToName(id), name);
    QVERIFY(DevicesManager::deviceIdToName(QString()).isEmpty());
}

void DevicesManagerTest::loadsDeviceFromSettings()
{
    storeDevice(QStringLiteral("FakePrinter"),
                {{"port", "ActiveXPort"}, {"plugin", "fakeprinter"}, {"title", "FakePrinter"}});
    QStringList failed;
    m_manager->loadDevices(failed);

    QVERIFY(failed.isEmpty());
    QCOMPARE(m_manager->deviceIds(), QStringList{"RmFrZVByaW50ZXI"});
    const QSharedPointer<AbstractDevice> device = m_manager->device(QStringLiteral("RmFrZVByaW50ZXI"));
    // The device is the plug-in object itself and not a copy, which is why its properties can
    // steer what the manager meets.
    QCOMPARE(device.data(), pluginObject(QStringLiteral("fakeprinter")));
    QVERIFY(device->isEnable());
    QCOMPARE(device->port()->name(), QStringLiteral("ActiveXPort"));
    QCOMPARE(m_manager->avaiblePrinters().size(), 1);
    QVERIFY(m_manager->device(QStringLiteral("unknown")).isNull());

    const QStringList info = logged(Log4Qt::Level::INFO_INT);
    QCOMPARE(info.first(), QStringLiteral("DevicesManager: Start load devices"));
    QVERIFY(info.contains(QStringLiteral(
        "DevicesManager: Loaded device FakePrinter on plugin fakeprinter on port ActiveXPort with settings ")));
    QCOMPARE(info.last(), QStringLiteral("DevicesManager: Stop load devices"));
    // The device's own messages reach the log through the connection made by signature.
    QCOMPARE(logged(Log4Qt::Level::WARN_INT), QStringList{"FakePrinter: enabled on ActiveXPort"});
}

void DevicesManagerTest::loadsDeviceOnRegisteredSerialPort()
{
    // A port the platform does not list, registered by name and location.
    PortSystem::PortsManager* ports = PortSystem::PortsManager::instance();
    const QString location = m_dir->filePath(QStringLiteral("register-line"));
    QVERIFY(ports->registerSerialPort(QStringLiteral("COM3"), location));
    PortSystem::StandardManagerPortSettings portStore(m_settings.data());
    // The line settings go into the same file as the devices, as text; the baud rate is checked
    // below as the enum value read back from it.
    QVERIFY(portStore.savePortSettings({{"BaudRate", "115200"}, {"DataBits", "8"}, {"Parity", "0"},
                                        {"StopBits", "1"}, {"Flow", "0"}},
                                       QStringLiteral("COM3")));
    ports->setManagerSettings(&portStore);
    storeDevice(QStringLiteral("FakeFiscal"), {{"port", "COM3"}, {"plugin", "fakefiscal"}});

    QStringList failed;
    m_manager->loadDevices(failed);
    // portStore ends with this function while the ports manager lives on, so the pointer is taken
    // back here, ahead of checks that may return early.
    ports->setManagerSettings(nullptr);

    QVERIFY(failed.isEmpty());
    const QSharedPointer<AbstractDevice> device = m_manager->device(QStringLiteral("RmFrZUZpc2NhbA"));
    QVERIFY(device);
    QVERIFY(device->isEnable());
    // The cast proves that the name COM3 led to a real serial port object, whose location is then
    // the registered one and not something derived from the name.
    auto* serial = dynamic_cast<PortSystem::QSerialPortWrapper*>(device->port().data());
    QVERIFY(serial);
    QCOMPARE(serial->name(), QStringLiteral("COM3"));
    QCOMPARE(serial->systemLocation(), location);
    QCOMPARE(serial->baudRate(), PortSystem::Baud115200);
}

void DevicesManagerTest::malformedSettingsAreRemoved_data()
{
    QTest::addColumn<Settings>("settings");
    // An empty value counts the same as a missing key.
    QTest::newRow("no plug-in") << Settings{{"port", "ActiveXPort"}, {"plugin", ""}};
    QTest::newRow("no port") << Settings{{"plugin", "fakeprinter"}};
    // A title alone names neither plug-in nor port. The row needs some key, because the store
    // refuses to save an empty hash.
    QTest::newRow("nothing stored") << Settings{{"title", "FakePrinter"}};
}

void DevicesManagerTest::malformedSettingsAreRemoved()
{
    QFETCH(Settings, settings);
    storeDevice(QStringLiteral("FakePrinter"), settings);
    QStringList failed;
    m_manager->loadDevices(failed);

    // Settings that can never load are removed with a warning, and the device is not listed among
    // the failed ones.
    QVERIFY(failed.isEmpty());
    QVERIFY(m_manager->deviceIds().isEmpty());
    QVERIFY(m_store->loadDevices().isEmpty());
    QCOMPARE(logged(Log4Qt::Level::ERROR_INT),
             QStringList{"DevicesManager: Fail load device FakePrinter. Uncorrect settings."});
    QCOMPARE(logged(Log4Qt::Level::WARN_INT),
             QStringList{"DevicesManager: Remove unused device settings for device RmFrZVByaW50ZXI"});
}

void DevicesManagerTest::deviceThatDoesNotStartKeepsSettings_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("enableResult");
    QTest::addColumn<QString>("error");
    // Kept, not in service, to be looked for again before a document.
    QTest::addColumn<bool>("kept");
    // Plug-in and port are both found here, so there is a device object to keep and try again. In
    // the rows marked false one of the two is missing and nothing can be kept.
    QTest::newRow("enable fails")
        << Settings{{"port", "ActiveXPort"}, {"plugin", "fakeprinter"}} << false
        << "DevicesManager: Fail load device FakePrinter. Don't check plugin fakeprinteron port ActiveXPort" << true;
    QTest::newRow("plug-in missing")
        << Settings{{"port", "ActiveXPort"}, {"plugin", "nosuchprinter"}} << true
        << "DevicesManager: Fail load device FakePrinter. Fail load plugin name nosuchprinter" << false;
    // The plug-in exists but is of another kind, and gives the same error as a missing one.
    QTest::newRow("plug-in is no device")
        << Settings{{"port", "ActiveXPort"}, {"plugin", "fakescanner"}} << true
        << "DevicesManager: Fail load device FakePrinter. Fail load plugin name fakescanner" << false;
    // enable() would succeed in this row, so the failure comes from the port alone.
    QTest::newRow("port missing")
        << Settings{{"port", "COM99"}, {"plugin", "fakeprinter"}} << true
        << "DevicesManager: Fail load divece FakePrinter. Don't found port name COM99" << false;
}

void DevicesManagerTest::deviceThatDoesNotStartKeepsSettings()
{
    QFETCH(Settings, settings);
    QFETCH(bool, enableResult);
    QFETCH(QString, error);
    QFETCH(bool, kept);
    pluginObject(QStringLiteral("fakeprinter"))->setProperty("enableResult", enableResult);
    storeDevice(QStringLiteral("FakePrinter"), settings);

    QStringList failed;
    m_manager->loadDevices(failed);

    // No row stores a title, and one has no plug-in to ask, so the name reported here has to come
    // from the id.
    QCOMPARE(failed, QStringList{"FakePrinter"});
    QCOMPARE(m_manager->deviceIds(), kept ? QStringList{"RmFrZVByaW50ZXI"} : QStringList());
    if (kept)
        QVERIFY(!m_manager->device(QStringLiteral("RmFrZVByaW50ZXI"))->isEnable());
    QVERIFY(logged(Log4Qt::Level::ERROR_INT).contains(error));
    // The stored settings stay untouched in every row, so that a later load can try the device
    // again.
    QCOMPARE(m_store->loadDevices(), QStringList{"RmFrZVByaW50ZXI"});
    QCOMPARE(m_store->loadDeviceSettings(QStringLiteral("RmFrZVByaW50ZXI")), settings);
}

// A printer switched off as the program started is looked for before each
// document until it answers; then it stays in service.
void DevicesManagerTest::deviceNotInServiceIsLookedForAgain()
{
    QObject* printer = pluginObject(QStringLiteral("fakeprinter"));
    printer->setProperty("enableResult", false);
    storeDevice(QStringLiteral("FakePrinter"), Settings{{"port", "ActiveXPort"}, {"plugin", "fakeprinter"}});
    QStringList failed;
    m_manager->loadDevices(failed);
    const QSharedPointer<AbstractDevice> device = m_manager->device(QStringLiteral("RmFrZVByaW50ZXI"));
    QVERIFY(device);
    // A printer that is not in service is still listed, so being listed does not mean being
    // enabled.
    QCOMPARE(m_manager->avaiblePrinters().size(), 1);
    m_log->clear();

    QVERIFY(!m_manager->bringIntoService(*device));
    // One try by loadDevices() and one by bringIntoService() make 2.
    QCOMPARE(printer->property("enableCount").toInt(), 2);
    QCOMPARE(logged(Log4Qt::Level::WARN_INT),
             QStringList{"DevicesManager: Device FakePrinter does not answer on port ActiveXPort"});

    // Removing the property makes the next enable() succeed, as if the printer had been switched
    // on.
    printer->setProperty("enableResult", QVariant());
    QVERIFY(m_manager->bringIntoService(*device));
    QVERIFY(device->isEnable());
    QCOMPARE(printer->property("enableCount").toInt(), 3);
    QVERIFY(logged(Log4Qt::Level::INFO_INT)
                .contains(QStringLiteral("DevicesManager: Device FakePrinter answers again on port ActiveXPort with "
                                         "settings ")));
    // The printer is enabled by now, so this call returns true without another try and the count
    // stays at 3.
    QVERIFY(m_manager->bringIntoService(*device));
    QCOMPARE(printer->property("enableCount").toInt(), 3);
}

// The printer takes the name New Name while it is being enabled, after its settings were found
// under the id of Old Name. The manager must then list and store it under the new id alone, with
// the title changed too.
void DevicesManagerTest::renamedDeviceMovesToNewId()
{
    pluginObject(QStringLiteral("fakeprinter"))->setProperty("nameAfterEnable", QStringLiteral("New Name"));
    storeDevice(QStringLiteral("Old Name"), {{"port", "ActiveXPort"}, {"plugin", "fakeprinter"}, {"title", "Old Name"}});
    QStringList failed;
    m_manager->loadDevices(failed);

    QVERIFY(failed.isEmpty());
    QCOMPARE(m_manager->deviceIds(), QStringList{"TmV3IE5hbWU"});
    QCOMPARE(m_store->loadDevices(), QStringList{"TmV3IE5hbWU"});
    QCOMPARE(m_store->loadDeviceSettings(QStringLiteral("TmV3IE5hbWU")),
             (Settings{{"port", "ActiveXPort"}, {"plugin", "fakeprinter"}, {"title", "New Name"}}));
}

void DevicesManagerTest::secondLoadFindsDevicesLoaded()
{
    storeDevice(QStringLiteral("FakePrinter"), {{"port", "ActiveXPort"}, {"plugin", "fakeprinter"}});
    QStringList failed;
    m_manager->loadDevices(failed);
    m_log->clear();
    // The second load meets a device the manager already has: it warns, does not count it as
    // failed and does not enable it again.
    m_manager->loadDevices(failed);

    QVERIFY(failed.isEmpty());
    QCOMPARE(logged(Log4Qt::Level::WARN_INT),
             QStringList{"DevicesManager: Fail load device FakePrinter. Device already loaded"});
    QCOMPARE(pluginObject(QStringLiteral("fakeprinter"))->property("enableCount").toInt(), 1);
}

void DevicesManagerTest::fiscalRegisterGetsPasswordBeforeEnable()
{
    storeDevice(QStringLiteral("FakeFiscal"), {{"port", "ActiveXPort"}, {"plugin", "fakefiscal"}});
    // Has to come before loadDevices(), since the load enables the register, and the plug-in notes
    // the password it has at that moment.
    m_manager->setFiscalRegistratorAccessPassword(QStringLiteral("97531"));
    QStringList failed;
    m_manager->loadDevices(failed);

    QVERIFY(failed.isEmpty());
    QCOMPARE(pluginObject(QStringLiteral("fakefiscal"))->property("passwordAtEnable").toString(),
             QStringLiteral("97531"));
    // The password must not appear in any captured line; init() opens the log to all levels, so
    // debug output is searched as well.
    for (const QString& line : m_log->lines())
        QVERIFY2(!line.contains(QStringLiteral("97531")), qPrintable(line));

    // Without a password set the register gets an empty one, never a null one.
    DevicesManager fresh;
    fresh.setManagerSettings(m_store.data());
    fresh.loadDevices(failed);
    // Read again after the second load, which enabled the same plug-in object and so replaced the
    // noted password.
    const QVariant password = pluginObject(QStringLiteral("fakefiscal"))->property("passwordAtEnable");
    QVERIFY(password.toString().isEmpty());
    // isEmpty() is true for a null QString too, so only isNull() tells the two apart.
    QVERIFY(!password.toString().isNull());
}

void DevicesManagerTest::registerDevice()
{
    auto local = QSharedPointer<LocalPrinter>::create(QStringLiteral("Local"));
    QVERIFY(m_manager->registerDevice(local));
    // Registering a device also enables it.
    QCOMPARE(local->enableCount, 1);
    QCOMPARE(m_manager->device(QStringLiteral("TG9jYWw")), local.staticCast<AbstractDevice>());
    QCOMPARE(logged(Log4Qt::Level::INFO_INT), QStringList{"DevicesManager: Registred device Local"});

    QVERIFY(!m_manager->registerDevice(local));
    // The second argument lets a device that is already registered pass. It is in service by then,
    // so the enable count stays at 1.
    QVERIFY(m_manager->registerDevice(local, true));
    QCOMPARE(local->enableCount, 1);

    // The new name leads to a new id, under which nothing is registered, so the refusal has to
    // come from recognising the object itself.
    local->rename(QStringLiteral("Renamed"));
    QVERIFY(!m_manager->registerDevice(local));
    QCOMPARE(logged(Log4Qt::Level::WARN_INT),
             (QStringList{"DevicesManager: Fail register device Local.Device is already registred",
                          "DevicesManager: Fail register device Renamed.Device is already registred with name Renamed"}));

    QVERIFY(!m_manager->registerDevice(QSharedPointer<LocalPrinter>::create(QString())));
    QVERIFY(logged(Log4Qt::Level::ERROR_INT).contains(
        QStringLiteral("DevicesManager: Fail register device. Device name is empty")));
}

void DevicesManagerTest::saveDevice()
{
    auto local = QSharedPointer<LocalPrinter>::create(QStringLiteral("Local"));
    m_manager->registerDevice(local);
    QVERIFY(m_manager->saveDevice(QStringLiteral("Local")));
    // A device that did not come from a plug-in is stored as noplugin, along with the name of the
    // port it was created with.
    QCOMPARE(m_store->loadDeviceSettings(QStringLiteral("TG9jYWw")),
             (Settings{{"port", "NullPort)"}, {"plugin", "noplugin"}, {"title", "Local"}}));

    storeDevice(QStringLiteral("FakePrinter"), {{"port", "ActiveXPort"}, {"plugin", "fakeprinter"}});
    QStringList failed;
    m_manager->loadDevices(failed);
    // Empties the store, so the settings read below can only have been written by saveDevice().
    m_settings->remove(QStringLiteral("devices"));
    QVERIFY(m_manager->saveDevice(QStringLiteral("FakePrinter")));
    QCOMPARE(m_store->loadDeviceSettings(QStringLiteral("RmFrZVByaW50ZXI")),
             (Settings{{"port", "ActiveXPort"}, {"plugin", "fakeprinter"}, {"title", "FakePrinter"}}));

    // saveDevice() takes the name of a device, not its id, and refuses one that was never
    // registered.
    QVERIFY(!m_manager->saveDevice(QStringLiteral("Nobody")));
    QVERIFY(logged(Log4Qt::Level::ERROR_INT).contains(
        QStringLiteral("DevicesManager: Fail save device Nobody. Device don't registred")));
    QVERIFY(logged(Log4Qt::Level::INFO_INT).contains(
        QStringLiteral("DevicesManager: Saved device settings for device FakePrinter")));

    // Without setManagerSettings() the device can still be registered, but saving it has to fail
    // with an error.
    DevicesManager withoutStore;
    withoutStore.registerDevice(local);
    QVERIFY(!withoutStore.saveDevice(QStringLiteral("Local")));
    QVERIFY(logged(Log4Qt::Level::ERROR_INT).contains(
        QStringLiteral("DevicesManager: Fail save device settings for device Local")));
}

void DevicesManagerTest::defaultPrinter()
{
    QVERIFY(m_manager->defaultPrinter().isNull());
    QSignalSpy changed(m_manager.data(), SIGNAL(defaultPrinterChanged()));
    QVERIFY(changed.isValid());
    auto first = QSharedPointer<LocalPrinter>::create(QStringLiteral("First"));
    auto second = QSharedPointer<LocalPrinter>::create(QStringLiteral("Second"));

    // Neither printer is registered: the default one need not be among the manager's devices.
    m_manager->setDefaultPrinter(first);
    // Setting the same printer again is no change, so it sends no second signal and logs nothing.
    m_manager->setDefaultPrinter(first);
    QCOMPARE(changed.count(), 1);
    m_manager->setDefaultPrinter(second);
    QCOMPARE(changed.count(), 2);
    // QCOMPARE wants both sides of one type, hence the cast to a pointer to the base class.
    QCOMPARE(m_manager->defaultPrinter(), second.staticCast<PrinterDevice>());
    QCOMPARE(logged(Log4Qt::Level::INFO_INT),
             (QStringList{"DevicesManager: default printer change to First",
                          "DevicesManager: default printer change to Second"}));
}

void DevicesManagerTest::printersComeInTheOrderOfTheirIds_data()
{
    // The start-up makes the first printer the default one: it must not
    // depend on the order the devices were met in.
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QStringList>("printers");
    const QStringList byId{"Atol", "Kitchen", "Receipts"};  // QXRvbA, S2l0Y2hlbg, UmVjZWlwdHM
    QTest::newRow("in order") << byId << byId;
    QTest::newRow("reversed") << QStringList{"Receipts", "Kitchen", "Atol"} << byId;
    QTest::newRow("mixed") << QStringList{"Kitchen", "Receipts", "Atol"} << byId;
    QStringList many;
    for (int i = 24; i > 0; --i)
        many << QStringLiteral("Printer %1").arg(i);
    QStringList manyById = many;
    // Sorts by id, because ids do not follow the names. Printer 1 and Printer 4 differ only in the
    // last of 12 characters, x against 0, and as a digit sorts before a letter Printer 4 comes
    // ahead of Printer 1.
    std::sort(manyById.begin(), manyById.end(), [](const QString& a, const QString& b) {
        return DevicesManager::deviceNameToId(a) < DevicesManager::deviceNameToId(b);
    });
    QTest::newRow("two dozen") << many << manyById;
}

void DevicesManagerTest::printersComeInTheOrderOfTheirIds()
{
    QFETCH(QStringList, registered);
    QFETCH(QStringList, printers);
    for (const QString& name : qAsConst(registered))
        QVERIFY(m_manager->registerDevice(QSharedPointer<LocalPrinter>::create(name)));

    QStringList names;
    for (const QSharedPointer<PrinterDevice>& printer : m_manager->avaiblePrinters())
        names << printer->deviceName();
    QCOMPARE(names, printers);
    QStringList ids;
    for (const QString& name : qAsConst(printers))
        ids << DevicesManager::deviceNameToId(name);
    // The list of ids has to follow the same order as the list of printers.
    QCOMPARE(m_manager->deviceIds(), ids);
}

void DevicesManagerTest::enableAndDisableAll()
{
    auto one = QSharedPointer<LocalPrinter>::create(QStringLiteral("One"));
    auto two = QSharedPointer<LocalPrinter>::create(QStringLiteral("Two"));
    m_manager->registerDevice(one);
    m_manager->registerDevice(two);
    // Leaves one printer enabled and one disabled, so enableAll() has to tell them apart: the
    // first stays at 1 call, the second goes from 1 to 2.
    two->disable();

    m_manager->enableAll();
    QCOMPARE(one->enableCount, 1);
    QCOMPARE(two->enableCount, 2);
    m_manager->disableAll();
    QVERIFY(!one->isEnable());
    QVERIFY(!two->isEnable());
    // Both are off already, so the second call must pass them by and the first printer's count
    // stays at 1.
    m_manager->disableAll();
    QCOMPARE(one->disableCount, 1);
}

void DevicesManagerTest::systemPrinterWithoutPrinters()
{
    // With a default printer in the system the manager has something to fall back on, and the
    // messages expected below, with their blank name, would not match.
    if (!QPrinterInfo::defaultPrinter().printerName().isEmpty())
        QSKIP("The system has a default printer");
    m_manager->setSystemPrinter(QStringLiteral("NoSuchPrinter"));
    QVERIFY(!m_manager->getSystemPrinter());
    // The double space in the first message is where the name of the default printer would stand.
    QCOMPARE(logged(Log4Qt::Level::WARN_INT),
             (QStringList{"DevicesManager: System printer NoSuchPrinter not found. Use  printer",
                          "DevicesManager: Deault system printer name is empty"}));
}

void DevicesManagerTest::systemPrinterOfTheSystem()
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty())
        QSKIP("The system has no printer");
    const QString name = printers.first().printerName();
    // Upper case checks that the system printer is matched without regard to case.
    m_manager->setSystemPrinter(name.toUpper());
    QPrinter* printer = m_manager->getSystemPrinter();
    QVERIFY(printer);
    QCOMPARE(printer->copyCount(), 1);
    // Held between calls while the name stays the same.
    QCOMPARE(m_manager->getSystemPrinter(), printer);
}

void DevicesManagerTest::scannerRelay()
{
    QObject* driver = pluginObject(QStringLiteral("fakescanner"));
    m_manager->setScannerDriver(QStringLiteral("fakescanner"));
    QCOMPARE(logged(Log4Qt::Level::INFO_INT), QStringList{"DevicesManager: Scanner driver set to fakescanner"});
    QCOMPARE(m_manager->getScannerDrivers(), QStringList{"fakescanner"});

    QVERIFY(m_manager->haveScanner());
    QCOMPARE(m_manager->getAvailableScanners(), QStringList{"Fake scanner"});
    // haveScanner() and getAvailableScanners() each open the driver and close it again, which
    // makes 2 of both.
    QCOMPARE(driver->property("openCount").toInt(), 2);
    QCOMPARE(driver->property("closeCount").toInt(), 2);

    QSignalSpy complete(m_manager.data(), SIGNAL(scanComplete(bool)));
    const QString path = m_dir->filePath(QStringLiteral("page.png"));
    QVERIFY(m_manager->scanToFile(path));
    // The driver stays open until it is ready to stop.
    QCOMPARE(driver->property("closeCount").toInt(), 2);
    QVERIFY(complete.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.first().first().toBool(), true);
    // The fake scanner sends readyToStop after scanComplete, so the closing, from 2 to 3, may
    // still be on its way when the wait above ends.
    QTRY_COMPARE_WITH_TIMEOUT(driver->property("closeCount").toInt(), 3, TestSupport::untilTheTestTimesOut);
    QVERIFY(QFile::exists(path));
    // Messages of the scanner's base class reach the log through the manager, as warnings.
    QVERIFY(logged(Log4Qt::Level::WARN_INT).contains(QStringLiteral("Select scanner complete")));

    QSignalSpy window(m_manager.data(), SIGNAL(showWindow(DialogWidget*,int*)));
    // A signal named by text is only looked up at run time; an unknown signature would leave a spy
    // that counts nothing.
    QVERIFY(window.isValid());
    int resultCode = 0;
    // Signals are public functions in Qt, so the test can send the driver's own and see whether
    // the manager passes it on.
    emit static_cast<AbstractScanner*>(driver)->showWindow(nullptr, &resultCode);
    QCOMPARE(window.count(), 1);
}

void DevicesManagerTest::scanWithoutScanners()
{
    QObject* driver = pluginObject(QStringLiteral("fakescanner"));
    // A stored empty list means no scanners, whereas an unset property would give the one called
    // Fake scanner.
    driver->setProperty("scanners", QStringList());
    m_manager->setScannerDriver(QStringLiteral("fakescanner"));
    QVERIFY(!m_manager->haveScanner());
    QVERIFY(!m_manager->scanToFile(m_dir->filePath(QStringLiteral("page.png"))));
    // haveScanner() and the refused scanToFile() each open and close the driver. No scan runs that
    // could report readyToStop, so the closing cannot wait for it.
    QCOMPARE(driver->property("openCount").toInt(), 2);
    QCOMPARE(driver->property("closeCount").toInt(), 2);
}

void DevicesManagerTest::scanNotStarted()
{
    QObject* driver = pluginObject(QStringLiteral("fakescanner"));
    driver->setProperty("prepareResult", false);
    m_manager->setScannerDriver(QStringLiteral("fakescanner"));
    QSignalSpy complete(m_manager.data(), SIGNAL(scanComplete(bool)));
    QVERIFY(!m_manager->scanToFile(m_dir->filePath(QStringLiteral("page.png"))));
    // Preparation failed, so nothing will ask for the driver to be closed later: the manager has
    // to do it before it returns, and it sends no scanComplete.
    QCOMPARE(driver->property("closeCount").toInt(), 1);
    QCOMPARE(complete.count(), 0);
}

void DevicesManagerTest::scannerDriverKeptForSameName()
{
    m_manager->setScannerDriver(QStringLiteral("fakescanner"));
    // A repeated name must not connect the driver's signals a second time, or one scan would be
    // answered twice.
    m_manager->setScannerDriver(QStringLiteral("fakescanner"));
    QSignalSpy complete(m_manager.data(), SIGNAL(scanComplete(bool)));
    QVERIFY(m_manager->scanToFile(m_dir->filePath(QStringLiteral("page.png"))));
    QVERIFY(complete.wait(TestSupport::untilTheTestTimesOut));
    // A second answer would come as a queued call: every one queued so far is delivered.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(complete.count(), 1);
    // The second call changes nothing and so logs nothing.
    QCOMPARE(logged(Log4Qt::Level::INFO_INT).count(QStringLiteral("DevicesManager: Scanner driver set to fakescanner")), 1);
}

void DevicesManagerTest::unknownScannerDriver()
{
    m_manager->setScannerDriver(QStringLiteral("fakescanner"));
    // An unknown name does not leave the former driver in place: from here on the manager has no
    // scanner at all.
    m_manager->setScannerDriver(QStringLiteral("nosuchscanner"));
    QVERIFY(!m_manager->haveScanner());
    QVERIFY(!m_manager->scanToFile(m_dir->filePath(QStringLiteral("page.png"))));
    QVERIFY(m_manager->getAvailableScanners().isEmpty());
    // The old driver no longer reaches the manager.
    QSignalSpy complete(m_manager.data(), SIGNAL(scanComplete(bool)));
    // Sent by hand from the former driver, whose object still exists as a plug-in; a connection
    // left standing would pass it on.
    emit static_cast<AbstractScanner*>(pluginObject(QStringLiteral("fakescanner")))->scanComplete(true);
    QCOMPARE(complete.count(), 0);
}

QTEST_MAIN(DevicesManagerTest)
#include "tst_devicesmanager.moc"
