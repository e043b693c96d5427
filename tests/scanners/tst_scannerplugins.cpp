/*
 * Loads the twainimager and wiaimager plug-ins through the plug-in manager and checks both their
 * identity and their behaviour where no scanner can be found. initTestCase prepares the home
 * folder, the device log and the plug-in once for all rows. Each row then fetches the plug-in by
 * name, and the second test drives it first directly and then through the devices manager,
 * comparing the log lines of both ways.
 */
#include <support/builtplugins.h>

#include <devicecore/abstractscanner.h>
#include <devicecore/devicesmanager.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <plugincore/iplugin.h>
#include <plugincore/pluginsmanager.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The scanner plug-ins as the program loads them, on a system that has
// neither a TWAIN source manager nor a WIA device manager.
class ScannerPluginsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadsByMetadata_data();
    void loadsByMetadata();
    void noScannerOnThisSystem_data();
    void noScannerOnThisSystem();

private:
    QTemporaryDir m_home;
    QSharedPointer<Log4Qt::MemoryAppender> m_deviceLog;
};

void ScannerPluginsTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    m_deviceLog.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_deviceLog);
    // Lets every level through, so the appender misses no line because of the logger's threshold.
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->setLevel(Log4Qt::Level::ALL_INT);
    // Only twainimager is loaded by name; the wiaimager rows rely on the manager knowing that
    // plug-in too.
    QVERIFY(TestSupport::loadBuiltPlugin(QStringLiteral("twainimager")));
}

void ScannerPluginsTest::cleanupTestCase()
{
    // The logger outlives this test object, so the appender is taken off again.
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_deviceLog);
}

void ScannerPluginsTest::loadsByMetadata_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("className");

    QTest::newRow("TWAIN") << "twainimager" << QByteArray("TwainImager");
    QTest::newRow("WIA") << "wiaimager" << QByteArray("WiaImager");
}

void ScannerPluginsTest::loadsByMetadata()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, className);
    PluginsSystem::PluginsManager* manager = PluginsSystem::PluginsManager::instance();
    QVERIFY(manager->findWithType(QStringLiteral("scanner")).contains(name));
    QVERIFY(DeviceCore::DevicesManager::instance()->getScannerDrivers().contains(name));

    const QSharedPointer<QObject> root = manager->plugin(name);
    QVERIFY(root);
    // The class name is compared without a namespace, as the meta-object gives it.
    QCOMPARE(QByteArray(root->metaObject()->className()), className);
    QVERIFY(qobject_cast<DeviceCore::AbstractScanner*>(root.data()));
    const auto* plugin = qobject_cast<PluginsSystem::IPlugin*>(root.data());
    QVERIFY(plugin);
    QCOMPARE(plugin->pluginName(), name);
    QCOMPARE(plugin->typeCode(), 24);
}

void ScannerPluginsTest::noScannerOnThisSystem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("log");

    // An empty list means that the TWAIN driver must stay silent, while WIA has to log exactly
    // these two lines in this order.
    QTest::newRow("TWAIN") << "twainimager" << QStringList();
    QTest::newRow("WIA") << "wiaimager"
                         << QStringList{QStringLiteral("CoCreateInstance failed on CLSID_WiaDevMgr"),
                                        QStringLiteral("Error calling CreateWiaDeviceManager")};
}

void ScannerPluginsTest::noScannerOnThisSystem()
{
    QFETCH(QString, name);
    QFETCH(QStringList, log);
    const QSharedPointer<QObject> root = PluginsSystem::PluginsManager::instance()->plugin(name);
    auto* scanner = qobject_cast<DeviceCore::AbstractScanner*>(root.data());
    QVERIFY(scanner);
    QSignalSpy logged(scanner, SIGNAL(logMessage(QString)));
    // SIGNAL() names the signal as text, which is checked only at run time; a wrong signature
    // would otherwise look like a signal that never came.
    QVERIFY(logged.isValid());
    QSignalSpy completed(scanner, SIGNAL(scanComplete(bool)));
    QVERIFY(completed.isValid());

    scanner->openDriver();
    QCOMPARE(scanner->scannerCount(), 0);
    QVERIFY(scanner->scannerNames().isEmpty());
    scanner->closeDriver();
    QStringList lines;
    for (const QList<QVariant>& message : qAsConst(logged))
        lines.append(message.at(0).toString());
    QCOMPARE(lines, log);

    // As the scanner driver of the devices manager.
    DeviceCore::DevicesManager* devices = DeviceCore::DevicesManager::instance();
    devices->setScannerDriver(name);
    // Cleared after the driver is chosen, so only lines from the calls below count. Just the first
    // two warnings are compared, so repeats do not matter.
    m_deviceLog->clear();
    QVERIFY(!devices->haveScanner());
    QVERIFY(devices->getAvailableScanners().isEmpty());
    QVERIFY(!devices->scanToFile(m_home.filePath(QStringLiteral("img_20240102_030405.png"))));
    // The refusal is told by the return value alone, without a scanComplete.
    QVERIFY(completed.isEmpty());
    QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("img_20240102_030405.png"))));
    // The devices manager writes the driver's log lines to the device log.
    if (!log.isEmpty())
        QCOMPARE(m_deviceLog->messages(Log4Qt::Level::WARN_INT).mid(0, 2), log);
}

QTEST_MAIN(ScannerPluginsTest)
#include "tst_scannerplugins.moc"
