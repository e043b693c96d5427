/*
 * Writes device and port settings through one IniSetting, then reads them back twice: as raw keys
 * with QSettings, and through a second IniSetting. The home variable is pointed at a temporary
 * folder before the first of these objects is built.
 */
#include <devicecore/abstractmanagerdevicesettings.h>
#include <portcore/abstractmanagerportsettings.h>
#include <settings/inisetting.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The settings object keeps the device and port settings in its own file.
class IniSettingStoresTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storesLiveInTheSettingsFile();

private:
    QTemporaryDir m_home;
};

void IniSettingStoresTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
}

void IniSettingStoresTest::storesLiveInTheSettingsFile()
{
    {
        // The enclosing block destroys this object before the file is opened below, so the later
        // checks read what it left on disk.
        IniSetting settings;
        DeviceCore::AbstractManagerDeviceSettings* devices = settings.getDeviceSettings();
        PortSystem::AbstractManagerPortSettings* ports = settings.getPortSettings();
        QVERIFY(devices);
        QVERIFY(ports);
        // A second call must hand out the same object, not another store over the same file.
        QCOMPARE(settings.getDeviceSettings(), devices);
        QCOMPARE(settings.getPortSettings(), ports);

        QVERIFY(devices->saveDeviceSettings({{"port", "ttyUSB0"}, {"plugin", "citizen"}, {"title", "Citizen"}},
                                            QStringLiteral("Q2l0aXplbg")));
        QVERIFY(ports->savePortSettings({{"BaudRate", "19200"}, {"DataBits", "8"}}, QStringLiteral("ttyUSB0")));
    }

    QSettings file(IniSetting::fileName(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("devices/Q2l0aXplbg/plugin")).toString(), QStringLiteral("citizen"));
    QCOMPARE(file.value(QStringLiteral("ports/ttyUSB0/BaudRate")).toString(), QStringLiteral("19200"));
    // The mask 0x0077 keeps the group and other permission bits; the owner's bits are left out of
    // the comparison.
    QCOMPARE(QFile::permissions(IniSetting::fileName()) & 0x0077, QFileDevice::Permissions());

    IniSetting reopened;
    QCOMPARE(reopened.getDeviceSettings()->loadDevices(), QStringList{"Q2l0aXplbg"});
    QCOMPARE(reopened.getPortSettings()->loadPorts(), QStringList{"ttyUSB0"});
}

QTEST_MAIN(IniSettingStoresTest)
#include "tst_inisettingstores.moc"
