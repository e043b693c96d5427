#pragma once

#include <com/com_global.h>

#include <QString>

#include <functional>
#include <memory>

namespace Com {

class AutomationDriver;

// The drivers installed in this process, by ProgID ("AddIn.Drvfr"). A plain
// Linux install has none; tests and simulated devices register theirs.
// Safe to use from any thread.
class COM_EXPORT DriverRegistry
{
public:
    using Factory = std::function<std::unique_ptr<AutomationDriver>()>;

    // A later registration of the same ProgID replaces the earlier one.
    static void registerDriver(const QString& progId, Factory factory);
    static void unregisterDriver(const QString& progId);
    static bool isRegistered(const QString& progId);
    // A new instance of the driver; null when none is registered.
    static std::unique_ptr<AutomationDriver> create(const QString& progId);
};

} // namespace Com
