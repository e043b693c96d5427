/*
 * Stands in as a port with no I/O of its own: open() fails and isOpen() stays false, so reads give
 * empty arrays and writes count 0 bytes. Settings go the other way and are accepted, which keeps
 * PortsManager::updateSettings() from dropping an entry stored under this port's name.
 */
#include "activexport.h"

namespace PortSystem {

ActiveXPort::ActiveXPort()
    : AbstractPort(QStringLiteral("ActiveXPort"))
{
}

void ActiveXPort::flush()
{
}

bool ActiveXPort::open()
{
    return false;
}

void ActiveXPort::close()
{
}

bool ActiveXPort::isOpen() const
{
    return false;
}

int ActiveXPort::write(const QByteArray& data)
{
    Q_UNUSED(data)
    return 0;
}

QByteArray ActiveXPort::read(qint64 maxSize)
{
    Q_UNUSED(maxSize)
    return QByteArray();
}

bool ActiveXPort::waitForReadyRead(int msecs)
{
    Q_UNUSED(msecs)
    return false;
}

QByteArray ActiveXPort::readByte()
{
    return QByteArray();
}

bool ActiveXPort::settingsFromHash(QHash<QString, QString> settings)
{
    Q_UNUSED(settings)
    return true;
}

QHash<QString, QString> ActiveXPort::settingsToHash() const
{
    return QHash<QString, QString>();
}

// True with nothing to check, so PortsManager::savePortSettings() goes on to the store with an
// empty hash.
bool ActiveXPort::isValidSettings() const
{
    return true;
}

} // namespace PortSystem
