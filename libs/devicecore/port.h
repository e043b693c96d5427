#pragma once

#include <devicecore/devicecore_global.h>

#include <QMutex>
#include <QSharedPointer>

#include <atomic>

namespace PortSystem {
class AbstractPort;
}

namespace DeviceCore {

// One port of a device search, shared by every scanner of that search. A
// scanner holds the mutex while it probes the port, so no two threads probe
// one port at a time.
struct DEVICECORE_EXPORT Port
{
    explicit Port(const QSharedPointer<PortSystem::AbstractPort>& port);

    const QSharedPointer<PortSystem::AbstractPort> port;
    QMutex mutex;
    // Set, with the mutex held, once a device answered on the port.
    std::atomic<bool> deviceFound{false};
};

} // namespace DeviceCore
