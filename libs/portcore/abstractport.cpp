/*
 * Builds the command exchange, the draining of input and the settings text on the virtual byte
 * operations of a concrete port. The base keeps just a logger and the fixed name; it neither opens
 * the port nor checks that it is open.
 */
#include "abstractport.h"

#include <logging/devicebytes.h>
#include <logging/logger.h>

namespace PortSystem {

AbstractPort::AbstractPort(const QString& name)
    : m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
    , m_name(name)
{
    m_logger->debug(QStringLiteral("AbstractPort: I'am %1 created").arg(m_name));
}

AbstractPort::~AbstractPort()
{
    m_logger->debug(QStringLiteral("AbstractPort: I'am %1 deleted").arg(m_name));
}

bool AbstractPort::sendCommand(const QByteArray& command)
{
    m_logger->trace(QStringLiteral("AbstractPort: %1 - Send command %2")
                        .arg(m_name, Log4Qt::DeviceBytes::summary(command)));
    write(command);
    flush();
    return true;
}

QByteArray AbstractPort::readCommand(int msecs)
{
    if (waitForReadyRead(msecs))
        return read(0);
    return QByteArray();
}

QByteArray AbstractPort::takeWaitingInput()
{
    QByteArray waiting;
    // The first empty result ends the loop, so if a port's readByte() waits for input, that wait
    // is part of this call.
    for (QByteArray byte = readByte(); !byte.isEmpty(); byte = readByte())
        waiting += byte;
    return waiting;
}

bool AbstractPort::deviceGone()
{
    return false;
}

QString AbstractPort::name() const
{
    return m_name;
}

QString AbstractPort::settingsToString() const
{
    const QHash<QString, QString> settings = settingsToHash();
    QString text;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        text += it.key() + QStringLiteral(": ") + it.value() + QLatin1Char(' ');
    return text;
}

} // namespace PortSystem
