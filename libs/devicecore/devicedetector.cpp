/*
 * Searches a set of ports for devices by giving each device to the ScannerGroup of its type and
 * collecting what the groups report. scan() only sets the search going; a timer then polls the
 * groups, and once none is running the results are logged and finished() follows after a delay.
 * Groups are kept between searches and reset for the next one, so a second search must not begin
 * while one is open.
 */
#include "devicedetector.h"

#include "port.h"
#include "scannergroup.h"

#include <logging/logger.h>
#include <portcore/abstractport.h>

#include <QTimer>

namespace DeviceCore {

namespace {

constexpr int checkIntervalMsecs = 1000;
// Added to the polling interval, this means finished() can come about two seconds after the last
// group has stopped.
constexpr int finishDelayMsecs = 1000;

} // namespace

DeviceDetector::DeviceDetector(QObject* parent)
    : QObject(parent)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
    , m_checkTimer(new QTimer(this))
{
    m_logger->debug(QStringLiteral("DeviceDetector: I'am Created"));
    connect(m_checkTimer, &QTimer::timeout, this, &DeviceDetector::isRunning);
}

DeviceDetector::~DeviceDetector()
{
    // The groups wait for their threads when they are destroyed.
    for (ScannerGroup* group : qAsConst(m_groups))
        group->stopScan();
    m_logger->debug(QStringLiteral("DeviceDetector: I'am Deleted"));
}

// Returns the number of device and port pairs, so 3 devices on 4 ports give 12. Zero means that no
// search was started.
int DeviceDetector::scan(QList<QSharedPointer<PortSystem::AbstractPort>>& ports,
                         QList<QSharedPointer<AbstractDevice>>& devices)
{
    m_logger->info(QStringLiteral("DeviceDetector: START SCAN"));
    if (ports.isEmpty()) {
        m_logger->info(QStringLiteral("DeviceDetector: STOP SCAN. PORTS IS EMPTY"));
        return 0;
    }
    if (devices.isEmpty()) {
        m_logger->info(QStringLiteral("DeviceDetector: STOP SCAN. DEVICES IS EMPTY"));
        return 0;
    }
    // One search at a time: its threads share the devices and the groups.
    if (searchRunning() || m_checkTimer->isActive()) {
        // The active timer counts as well: the groups may be done before isRunning() has closed
        // the search, and clearing m_found at that point would lose its results.
        m_logger->info(QStringLiteral("DeviceDetector: STOP SCAN. SCAN IS RUNNING"));
        return 0;
    }

    m_found.clear();
    m_logger->info(QStringLiteral("DeviceDetector: PORTS:"));
    QList<QSharedPointer<Port>> records;
    for (const QSharedPointer<PortSystem::AbstractPort>& port : qAsConst(ports)) {
        m_logger->info(QStringLiteral("DeviceDetector: %1").arg(port->name()));
        // The groups all get the same Port records, so each port has a single record per search,
        // whatever the number of device types.
        records.append(QSharedPointer<Port>::create(port));
    }
    m_logger->info(QStringLiteral("DeviceDetector: DEVICES:"));
    for (const QSharedPointer<AbstractDevice>& device : qAsConst(devices))
        m_logger->info(QStringLiteral("DeviceDetector: %1").arg(device->deviceName()));

    // Groups of types seen in an earlier search start over on this search's ports.
    for (ScannerGroup* group : qAsConst(m_groups))
        group->reset(records);

    m_startTime.start();
    // Qt can pass a type through a queued connection between threads only once it is registered,
    // so this comes before any device is added.
    qRegisterMetaType<QSharedPointer<DeviceCore::AbstractDevice>>("QSharedPointer<DeviceCore::AbstractDevice>");
    for (const QSharedPointer<AbstractDevice>& device : qAsConst(devices)) {
        const AbstractDevice::DeviceType type = device->deviceType();
        ScannerGroup* group = m_groups.value(type);
        if (!group) {
            // Made once per device type and owned by the detector as its child. The signals are
            // connected only here, so a reused group does not report twice.
            group = new ScannerGroup(records, type, this);
            // Slots run in the order they were connected, so a device is already in m_found when
            // listeners outside hear of it.
            connect(group, &ScannerGroup::deviceDetected, this, &DeviceDetector::onDetected);
            connect(group, &ScannerGroup::deviceDetected, this, &DeviceDetector::deviceDetected);
            connect(group, &ScannerGroup::progress, this, &DeviceDetector::progress);
            m_groups.insert(type, group);
        }
        group->addDevice(device);
    }
    m_checkTimer->start(checkIntervalMsecs);
    return devices.size() * ports.size();
}

void DeviceDetector::stopScan()
{
    m_logger->info(QStringLiteral("DeviceDetector: STOPING SCAN"));
    // Only asks the groups to stop. The timer keeps running, so the search still ends through
    // isRunning() and finished() is still emitted.
    for (ScannerGroup* group : qAsConst(m_groups))
        group->stopScan();
}

// The check timer's slot, which closes the search on the first tick that finds no group running.
void DeviceDetector::isRunning()
{
    if (searchRunning())
        return;

    // Stopping the timer also lets scan() accept a new search.
    m_checkTimer->stop();
    // Whole seconds, rounded down: 2900 ms is logged as 2.
    m_logger->info(QStringLiteral("DeviceDetector: STOP SCAN. %1 sec.").arg(m_startTime.elapsed() / 1000));
    if (m_found.isEmpty()) {
        m_logger->info(QStringLiteral("DeviceDetector: DEVICES NOT FOUND"));
    } else {
        m_logger->info(QStringLiteral("DeviceDetector: FINDED DEVICES:"));
        for (const QSharedPointer<AbstractDevice>& device : qAsConst(m_found))
            m_logger->info(QStringLiteral("DeviceDetector: %1").arg(device->toString()));
    }
    QTimer::singleShot(finishDelayMsecs, this, &DeviceDetector::finished);
}

void DeviceDetector::onDetected(QSharedPointer<DeviceCore::AbstractDevice> device)
{
    m_found.append(device);
}

bool DeviceDetector::searchRunning() const
{
    // One running group is enough. Before the first search there are no groups, which counts as
    // not running.
    for (const ScannerGroup* group : m_groups) {
        if (group->isRunning())
            return true;
    }
    return false;
}

} // namespace DeviceCore
