#pragma once

#include <portcore/portcore_global.h>

#include <QSharedPointer>
#include <QString>

namespace PortSystem {

class AbstractPort;

class PORTCORE_EXPORT PortsFactory
{
public:
    // Not empty and without a slash or backslash.
    static bool isValidPortName(const QString& name);

    // A new serial port of that name with every line parameter unset. Null for
    // an empty name, or one holding a slash or backslash: port names are
    // settings groups, which must never nest. The port opens by
    // systemLocation when one is given, else by its name.
    static QSharedPointer<AbstractPort> createSerialPort(const QString& name,
                                                         const QString& systemLocation = QString());
};

} // namespace PortSystem
