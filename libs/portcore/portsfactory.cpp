/*
 * Checks a port name before building the serial port for it, so callers must test the returned
 * pointer for null.
 */
#include "portsfactory.h"

#include "qserialportwrapper.h"

namespace PortSystem {

// "ttyUSB0" passes; "/dev/ttyUSB0" does not, as QSettings reads a slash as a group separator.
bool PortsFactory::isValidPortName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QSharedPointer<AbstractPort> PortsFactory::createSerialPort(const QString& name,
                                                            const QString& systemLocation)
{
    if (!isValidPortName(name))
        return QSharedPointer<AbstractPort>();
    return QSharedPointer<AbstractPort>(new QSerialPortWrapper(name, systemLocation));
}

} // namespace PortSystem
