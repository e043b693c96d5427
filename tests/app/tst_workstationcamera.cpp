/*
 * Checks how WorkstationCamera::install() turns a plug-in known to a PluginsManager into the
 * device that CameraDevice hands out, and what CameraReport logs about the cameras found. An
 * appender added to "DefaultLogger" for the whole run collects the messages. The log and the
 * installed device are shared by all tests, so the first is cleared before each test and the
 * second removed after it.
 */
#include "startup/camerareport.h"
#include "startup/workstationcamera.h"

#include <support/builtplugins.h>
#include <support/standincamera.h>
#include <support/eventwaits.h>

#include <camera/cameradevice.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <plugincore/iplugin.h>
#include <plugincore/pluginsmanager.h>

#include <QTemporaryDir>
#include <QtTest>

using TestSupport::untilTheTestTimesOut;

// The workstation's camera from the "systemcamera" plug-in, loaded with its
// multimedia libraries only when installed; a plug-in that cannot be loaded
// leaves no camera and is told in the log; the installed camera's cameras
// are logged as they always were. Managers of the test's own stand for the
// program's.
class TestWorkstationCamera : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void installsThePluginsCameraWhenAsked();
    void missingPluginIsTold();
    void logsTheCamerasFound_data();
    void logsTheCamerasFound();

private:
    static void useFolder(PluginsSystem::PluginsManager& plugins, const QString& folder);

    // Shared with the logger while the tests run, and kept here so that cleanupTestCase() can
    // remove the same appender.
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void TestWorkstationCamera::initTestCase()
{
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
}

void TestWorkstationCamera::cleanupTestCase()
{
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->removeAppender(m_log);
}

void TestWorkstationCamera::init()
{
    m_log->clear();
}

void TestWorkstationCamera::cleanup()
{
    // Installing null removes the device, so no test starts with the camera of another.
    CameraDevice::install(nullptr);
}

// Depth and folder are set first, because loadPlugins() searches with what is set at that time.
void TestWorkstationCamera::useFolder(PluginsSystem::PluginsManager& plugins, const QString& folder)
{
    plugins.setSearchDeep(1);
    plugins.setPluginPath(folder);
    plugins.loadPlugins();
}

void TestWorkstationCamera::installsThePluginsCameraWhenAsked()
{
    PluginsSystem::PluginsManager plugins;
    useFolder(plugins, TestSupport::builtPluginFolder());
    const QString library = TestSupport::builtPluginPath(QStringLiteral("libsystemcamera.so"));
    // After loadPlugins() the library must not be mapped yet: knowing a plug-in does not load it.
    // The check needs a process in which nothing loaded it earlier, so this test stands first.
    QVERIFY(!TestSupport::isMapped(library));
    QVERIFY(!TestSupport::isMapped(QStringLiteral("/usr/lib/x86_64-linux-gnu/libQt5Multimedia.so.5")));

    const QSharedPointer<CameraDevice> camera = WorkstationCamera::install(&plugins);
    QVERIFY(camera);
    QCOMPARE(CameraDevice::installed(), camera);
    // Casts across from the device interface to the plug-in interface. It works only because one
    // object implements both, which shows that the camera is the plug-in itself.
    const auto* plugin = dynamic_cast<PluginsSystem::IPlugin*>(camera.data());
    QVERIFY(plugin);
    QCOMPARE(plugin->pluginName(), QStringLiteral("systemcamera"));
    QVERIFY(TestSupport::isMapped(library));
    // Success is silent; only a failure is logged.
    QVERIFY(m_log->lines().isEmpty());
}

void TestWorkstationCamera::missingPluginIsTold()
{
    QTemporaryDir empty;
    PluginsSystem::PluginsManager plugins;
    useFolder(plugins, empty.path());
    // A camera is installed beforehand, so the null found afterwards shows that a failed install
    // also removes the previous device.
    CameraDevice::install(StandInCamera::installNew());

    QVERIFY(!WorkstationCamera::install(&plugins));
    QVERIFY(!CameraDevice::installed());
    const QStringList errors = m_log->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    // Only the end is compared, because a message starts with the name of the function that logged
    // it, as logsTheCamerasFound() shows.
    QVERIFY2(errors.first().endsWith(
                 QStringLiteral("The camera plug-in \"systemcamera\" is not loaded: no camera is used")),
             qPrintable(errors.first()));
}

void TestWorkstationCamera::logsTheCamerasFound_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("logged");

    QTest::newRow("a camera") << true << "Cameras found: Stand-in camera";
    QTest::newRow("none") << false << "No camera is connected";
}

void TestWorkstationCamera::logsTheCamerasFound()
{
    QFETCH(bool, present);
    QFETCH(QString, logged);

    const QSharedPointer<StandInCamera> camera = StandInCamera::installNew();
    // Has to be set before the report starts, as the cameras may be looked up at any time after
    // that.
    camera->present = present;
    CameraReport::logInBackground();
    // The report is not finished when logInBackground() returns, so its one message is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(m_log->messages(Log4Qt::Level::INFO_INT).size(), 1, untilTheTestTimesOut);
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT).first(),
             QStringLiteral("[static void CameraReport::logInBackground()]\n") + logged);
}

QTEST_MAIN(TestWorkstationCamera)
#include "tst_workstationcamera.moc"
