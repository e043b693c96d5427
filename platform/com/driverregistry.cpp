/*
 * Keeps the factories of the installed drivers in one table for the process, guarded by a mutex.
 * Every lookup and change passes the ProgID through key(), so all of them agree on its spelling.
 */
#include "driverregistry.h"

#include "automationdriver.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace Com {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, DriverRegistry::Factory> factories;
};

Registry& registry()
{
    // Made on first use, so drivers may register even during static initialisation.
    static Registry instance;
    return instance;
}

// ProgIDs are not case-sensitive, as in the system registry.
QString key(const QString& progId)
{
    // " AddIn.Drvfr " and "addin.drvfr" both become "addin.drvfr".
    return progId.trimmed().toLower();
}

} // namespace

void DriverRegistry::registerDriver(const QString& progId, Factory factory)
{
    QMutexLocker lock(&registry().mutex);
    // An empty factory removes the entry, so isRegistered() is true only for a ProgID with a
    // factory to call.
    if (factory)
        registry().factories.insert(key(progId), std::move(factory));
    else
        registry().factories.remove(key(progId));
}

void DriverRegistry::unregisterDriver(const QString& progId)
{
    QMutexLocker lock(&registry().mutex);
    registry().factories.remove(key(progId));
}

bool DriverRegistry::isRegistered(const QString& progId)
{
    QMutexLocker lock(&registry().mutex);
    return registry().factories.contains(key(progId));
}

std::unique_ptr<AutomationDriver> DriverRegistry::create(const QString& progId)
{
    Factory factory;
    {
        QMutexLocker lock(&registry().mutex);
        // An unknown ProgID gives an empty function, which becomes the null result below. The copy
        // stays valid even if the driver is unregistered meanwhile.
        factory = registry().factories.value(key(progId));
    }
    // The factory runs unlocked: it may itself look at the registry.
    return factory ? factory() : nullptr;
}

} // namespace Com
