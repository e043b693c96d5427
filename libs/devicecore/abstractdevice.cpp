/*
 * Holds what all device drivers share: the logger, the current port, the enabled flag and the stop
 * flag for scans. Opening, closing and scanning are left to the driver, and tryConnect() builds a
 * probe out of the driver's enable() and disable(). The port pointer is never null, since a
 * NullPort stands in for a missing one, so the methods here use it unchecked.
 */
#include "abstractdevice.h"

#include <logging/logger.h>
#include <portcore/abstractport.h>
#include <portcore/nullport.h>

#include <QMetaEnum>

namespace DeviceCore {

AbstractDevice::AbstractDevice(QObject* parent)
    : QObject(parent)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
    , m_port(new PortSystem::NullPort)
    , m_isEnable(false)
    , m_stopScan(true)
{
    m_logger->debug(QStringLiteral("AbstractDevice: I'am Created"));
}

AbstractDevice::~AbstractDevice()
{
    m_logger->debug(QStringLiteral("AbstractDevice: I'am Deleted"));
}

QString AbstractDevice::toString()
{
    return QStringLiteral("%1 - %2(%3)").arg(m_deviceName, m_port->name(), m_port->settingsToString());
}

bool AbstractDevice::tryConnect()
{
    const bool started = enable();
    // Name and settings are read before disable(), so the log shows the port as enable() left it.
    const QString portName = m_port->name();
    const QString settings = m_port->settingsToString();
    if (started)
        m_logger->info(QStringLiteral("Device started on port %1 with settings %2").arg(portName, settings));
    else
        m_logger->error(QStringLiteral("Device fail start on port %1 with settings %2").arg(portName, settings));
    disable();
    return started;
}

bool AbstractDevice::isEnable() const
{
    return m_isEnable;
}

void AbstractDevice::stopScanOnCurrentPort()
{
    // Only sets an atomic flag and returns at once, without waiting for the scan to end.
    m_stopScan = true;
}

QSharedPointer<PortSystem::AbstractPort> AbstractDevice::port() const
{
    return m_port;
}

void AbstractDevice::setPort(const QSharedPointer<PortSystem::AbstractPort>& port)
{
    // The device always has a port to name in its logs.
    m_port = port ? port : QSharedPointer<PortSystem::AbstractPort>(new PortSystem::NullPort);
}

QString AbstractDevice::deviceTypeText() const
{
    // A value that is not in the enum has no key, which gives an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<DeviceType>().valueToKey(deviceType()));
}

QString AbstractDevice::deviceName() const
{
    return m_deviceName;
}

} // namespace DeviceCore
