#include "port.h"

#include <portcore/abstractport.h>

namespace DeviceCore {

Port::Port(const QSharedPointer<PortSystem::AbstractPort>& port)
    : port(port)
{
}

} // namespace DeviceCore
