#include "portsfactory.h"

#include "qserialportwrapper.h"

namespace PortSystem {

QSharedPointer<AbstractPort> PortsFactory::createSerialPort(const QString& name,
                                                            const QString& systemLocation)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QSharedPointer<AbstractPort>();
    return QSharedPointer<AbstractPort>(new QSerialPortWrapper(name, systemLocation));
}

} // namespace PortSystem
