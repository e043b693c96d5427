/*
 * Gives callers a port object they can use without a null check: it never opens, moves no bytes
 * and accepts whatever settings it is handed.
 */
#include "nullport.h"

namespace PortSystem {

NullPort::NullPort()
    : AbstractPort(QStringLiteral("NullPort)"))
{
}

void NullPort::flush()
{
}

bool NullPort::open()
{
    return false;
}

void NullPort::close()
{
}

bool NullPort::isOpen() const
{
    return false;
}

int NullPort::write(const QByteArray& data)
{
    Q_UNUSED(data)
    return 0;
}

QByteArray NullPort::read(qint64 maxSize)
{
    Q_UNUSED(maxSize)
    return QByteArray();
}

// Returns at once without sleeping: 100 gives true and 0 gives false. A true result brings no
// data, as read() still returns an empty array.
bool NullPort::waitForReadyRead(int msecs)
{
    return msecs != 0;
}

QByteArray NullPort::readByte()
{
    return QByteArray();
}

bool NullPort::settingsFromHash(QHash<QString, QString> settings)
{
    Q_UNUSED(settings)
    return true;
}

QHash<QString, QString> NullPort::settingsToHash() const
{
    return QHash<QString, QString>();
}

bool NullPort::isValidSettings() const
{
    return true;
}

} // namespace PortSystem
