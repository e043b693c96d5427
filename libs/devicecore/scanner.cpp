#include "scanner.h"

#include "abstractdevice.h"
#include "port.h"

#include <logging/logger.h>
#include <portcore/abstractport.h>

namespace DeviceCore {

namespace {

constexpr unsigned long passPauseMsecs = 200;

} // namespace

Scanner::Scanner(std::atomic<bool>* stopFlag, QSharedPointer<AbstractDevice> device,
                 QList<QSharedPointer<Port>> ports, QObject* parent)
    : QThread(parent)
    , m_sharedStop(stopFlag)
    , m_device(device)
    , m_ports(ports)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
{
    m_logger->debug(QStringLiteral("Scanner: I'am Created"));
}

Scanner::~Scanner()
{
    m_logger->debug(QStringLiteral("Scanner: I'am Deleted"));
}

void Scanner::stopScan()
{
    m_stop = true;
    m_device->stopScanOnCurrentPort();
}

int Scanner::removePort(int index)
{
    if (index < 0 || index >= m_ports.size())
        return -1;
    emit progress(1);
    m_ports.removeAt(index);
    return index - 1;
}

void Scanner::run()
{
    m_logger->info(QStringLiteral("Scanner: Start detect %1").arg(m_device->deviceName()));
    m_stop = false;
    if (m_ports.isEmpty())
        return;

    if (!*m_sharedStop) {
        while (true) {
            if (searchPass())
                return;
            msleep(passPauseMsecs);
            if (m_ports.isEmpty())
                return;
            if (isStopped())
                break;
        }
    } else {
        msleep(passPauseMsecs);
    }
    while (!m_ports.isEmpty())
        removePort(0);
}

bool Scanner::searchPass()
{
    for (int i = 0; i < m_ports.size(); ++i) {
        const QSharedPointer<Port> record = m_ports.at(i);
        if (record->deviceFound) {
            i = removePort(i);
            continue;
        }
        if (m_stop)
            continue;
        if (!record->mutex.tryLock())
            continue;
        // Another device may have been found here since the first look.
        if (record->deviceFound) {
            record->mutex.unlock();
            i = removePort(i);
            continue;
        }

        const QString deviceName = m_device->deviceName();
        const QString portName = record->port->name();
        m_logger->info(QStringLiteral("Scanner: %1 TRY start on port %2").arg(deviceName, portName));
        m_device->setPort(record->port);
        // Only the first device of the type to answer is found: one that
        // answered while another was being found, or after a stop, is not.
        if (!isStopped() && m_device->scanOnCurrentPort() && !m_stop && !m_sharedStop->exchange(true)) {
            m_logger->info(QStringLiteral("Scanner: %1 SUCCESS start on port %2").arg(deviceName, portName));
            record->deviceFound = true;
            record->mutex.unlock();
            emit progress(m_ports.size());
            emit deviceDetected(m_device);
            return true;
        }
        m_logger->error(QStringLiteral("Scanner: %1 FAIL start on port %2").arg(deviceName, portName));
        record->mutex.unlock();
        i = removePort(i);
    }
    return false;
}

bool Scanner::isStopped() const
{
    return m_stop || *m_sharedStop;
}

} // namespace DeviceCore
