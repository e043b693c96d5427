/*
 * Checks how StandardManagerDeviceSettings lays out devices in a QSettings file, which saves it
 * refuses and what it logs, and that NullManagerDeviceSettings keeps nothing. The base class
 * supplies the settings file, its directory and the captured log; init() opens them and cleanup()
 * closes them around each test. A store works on the QSettings object it is given, so a test can
 * read and write the same keys past the store.
 */
#include <devicecore/nullmanagerdevicesettings.h>
#include <devicecore/standardmanagerdevicesettings.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <support/settingsfiletest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace DeviceCore;

using Settings = QHash<QString, QString>;

class DeviceSettingsTest : public TestSupport::SettingsFileTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutAndRoundTrip();
    void saveRefusals_data();
    void saveRefusals();
    void emptyKeyKeepsWhatCameBefore();
    void removeDevice();
    void loadUnknownDevice();
    void groupName();
    void defaultSettings();
    void nullStore();
};

void DeviceSettingsTest::init()
{
    openSettings();
}

void DeviceSettingsTest::cleanup()
{
    closeSettings();
}

void DeviceSettingsTest::layoutAndRoundTrip()
{
    StandardManagerDeviceSettings store(m_settings.data());
    QCOMPARE(store.groupName(), QStringLiteral("devices"));
    const Settings device = {{"port", "ttyUSB0"}, {"plugin", "citizen"}, {"title", "Citizen CT-S651"}};
    QVERIFY(store.saveDeviceSettings(device, QStringLiteral("Q2l0aXplbg")));
    QCOMPARE(store.loadDevices(), QStringList{"Q2l0aXplbg"});
    QCOMPARE(store.loadDeviceSettings(QStringLiteral("Q2l0aXplbg")), device);
    // The store must leave no group open, or later keys used on the same QSettings object would
    // land inside it.
    QVERIFY(m_settings->group().isEmpty());

    // Writes pending values out before a second QSettings object reads the file. The keys there
    // are made of the group name, the device id and the setting, joined by slashes.
    m_settings->sync();
    QSettings file(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("devices/Q2l0aXplbg/plugin")).toString(), QStringLiteral("citizen"));
    QCOMPARE(file.value(QStringLiteral("devices/Q2l0aXplbg/title")).toString(), QStringLiteral("Citizen CT-S651"));
}

void DeviceSettingsTest::saveRefusals_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    // Hash and name are both empty here, and the hash is the one reported, so it is checked first.
    // The name's place in the message stays blank.
    QTest::newRow("empty hash first") << Settings() << QString()
                                      << "StandardManagerDeviceSettings: Fail save device settings for device . Hash is empty";
    QTest::newRow("empty hash") << Settings() << "abc"
                                << "StandardManagerDeviceSettings: Fail save device settings for device abc. Hash is empty";
    QTest::newRow("empty name") << Settings{{"port", "COM1"}} << QString()
                                << "Fail save device settings. Device name is empty";
}

void DeviceSettingsTest::saveRefusals()
{
    QFETCH(Settings, settings);
    QFETCH(QString, name);
    QFETCH(QString, error);
    StandardManagerDeviceSettings store(m_settings.data());
    QVERIFY(!store.saveDeviceSettings(settings, name));
    QCOMPARE(logged(Log4Qt::Level::ERROR_INT), QStringList{error});
    // A refused save must not leave an empty device group behind.
    QVERIFY(store.loadDevices().isEmpty());
}

void DeviceSettingsTest::emptyKeyKeepsWhatCameBefore()
{
    StandardManagerDeviceSettings store(m_settings.data());
    const Settings good = {{"port", "COM1"}, {"plugin", "citizen"}, {"title", "Citizen"}};
    // QHash has no fixed order, so the empty key may come before, between or after the three good
    // ones. The test therefore asks only that fewer than four entries were written and that those
    // written have their good values.
    Settings withEmptyKey = good;
    withEmptyKey.insert(QString(), QStringLiteral("x"));
    QVERIFY(!store.saveDeviceSettings(withEmptyKey, QStringLiteral("abc")));
    QCOMPARE(logged(Log4Qt::Level::ERROR_INT),
             QStringList{"StandardManagerDeviceSettings: Fail save device settings for device abc. Key settings is empty"});
    const Settings written = store.loadDeviceSettings(QStringLiteral("abc"));
    QVERIFY(written.size() < withEmptyKey.size());
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        QCOMPARE(it.value(), good.value(it.key()));
    // Giving up halfway through a save must close the opened group as well.
    QVERIFY(m_settings->group().isEmpty());
}

void DeviceSettingsTest::removeDevice()
{
    StandardManagerDeviceSettings store(m_settings.data());
    store.saveDeviceSettings(Settings{{"port", "COM1"}}, QStringLiteral("one"));
    store.saveDeviceSettings(Settings{{"port", "COM2"}}, QStringLiteral("two"));
    // A plain value directly under the group is not a device: it must survive the removal and stay
    // out of the list.
    m_settings->setValue(QStringLiteral("devices/plain"), QStringLiteral("not a group"));

    store.removeDevice(QStringLiteral("plain"));
    store.removeDevice(QStringLiteral("ONE"));
    store.removeDevice(QStringLiteral("one"));
    store.removeDevice(QString());

    QCOMPARE(store.loadDevices(), QStringList{"two"});
    QCOMPARE(m_settings->value(QStringLiteral("devices/plain")).toString(), QStringLiteral("not a group"));
    // Of the four removals only the one with an empty name is an error; names that match no device
    // pass silently.
    QCOMPARE(logged(Log4Qt::Level::ERROR_INT),
             QStringList{"StandardManagerDeviceSettings: Fail remove device settings.Device name is empty"});
}

// Loading is quieter than saving and removing: an unknown name and an empty one both give an empty
// hash, and neither is logged as an error.
void DeviceSettingsTest::loadUnknownDevice()
{
    StandardManagerDeviceSettings store(m_settings.data());
    QVERIFY(store.loadDeviceSettings(QStringLiteral("nothing")).isEmpty());
    QVERIFY(store.loadDeviceSettings(QString()).isEmpty());
    QVERIFY(logged(Log4Qt::Level::ERROR_INT).isEmpty());
}

void DeviceSettingsTest::groupName()
{
    StandardManagerDeviceSettings store(m_settings.data());
    // An empty group name is not taken over: the store warns and uses devices, since the ids would
    // otherwise stand at the top level.
    store.setGroupName(QString());
    QCOMPARE(store.groupName(), QStringLiteral("devices"));
    QCOMPARE(logged(Log4Qt::Level::WARN_INT),
             QStringList{"StandardManagerDeviceSettings: Uncorrect group name = .Use group name = devices"});
    store.setGroupName(QStringLiteral("other"));
    store.saveDeviceSettings(Settings{{"port", "COM1"}}, QStringLiteral("one"));
    QCOMPARE(m_settings->value(QStringLiteral("other/one/port")).toString(), QStringLiteral("COM1"));
}

void DeviceSettingsTest::defaultSettings()
{
    // Sends the user's native settings into the temporary directory, so that the default QSettings
    // object used below does not write among the real ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
    QCoreApplication::setOrganizationName(QStringLiteral("TellaryTest"));
    QCoreApplication::setApplicationName(QStringLiteral("devicesettings"));
    {
        // A null pointer makes the store fall back on a default QSettings object. The inner block
        // destroys the store before the checks, so its deletion message is in the log by then.
        StandardManagerDeviceSettings store(nullptr);
        QVERIFY(store.saveDeviceSettings(Settings{{"port", "COM1"}}, QStringLiteral("one")));
        QCOMPARE(store.loadDevices(), QStringList{"one"});
    }
    QCOMPARE(logged(Log4Qt::Level::WARN_INT),
             QStringList{"StandardManagerDeviceSettings: Uncorrect QSettings object.Use default QSettings object."});
    QCOMPARE(logged(Log4Qt::Level::DEBUG_INT),
             (QStringList{"StandardManagerDeviceSettings: I'am Created", "StandardManagerDeviceSettings: I'am Deleted"}));
    // A QSettings object made without arguments takes the organization and application names set
    // above, and so reads the place the store wrote to.
    QCOMPARE(QSettings().value(QStringLiteral("devices/one/port")).toString(), QStringLiteral("COM1"));
}

void DeviceSettingsTest::nullStore()
{
    NullManagerDeviceSettings store;
    QVERIFY(store.loadDevices().isEmpty());
    QVERIFY(!store.saveDeviceSettings(Settings{{"port", "COM1"}}, QStringLiteral("one")));
    store.removeDevice(QStringLiteral("one"));
    QVERIFY(store.loadDeviceSettings(QStringLiteral("one")).isEmpty());
    // The null store refuses and forgets without a word in the log.
    QVERIFY(m_log->lines().isEmpty());
}

QTEST_MAIN(DeviceSettingsTest)
#include "tst_devicesettings.moc"
