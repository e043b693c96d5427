#pragma once

#include <devicecore/devicecore_global.h>

#include <QHash>
#include <QString>
#include <QStringList>

namespace DeviceCore {

// Where devices' settings ("port", "plugin", "title") are kept, one group per
// device id.
class DEVICECORE_EXPORT AbstractManagerDeviceSettings
{
public:
    AbstractManagerDeviceSettings() = default;
    virtual ~AbstractManagerDeviceSettings() = default;

    // The ids of all stored devices.
    virtual QStringList loadDevices() = 0;
    virtual void removeDevice(const QString& name) = 0;
    virtual bool saveDeviceSettings(const QHash<QString, QString>& settings, const QString& name) = 0;
    virtual QHash<QString, QString> loadDeviceSettings(const QString& name) = 0;

private:
    Q_DISABLE_COPY(AbstractManagerDeviceSettings)
};

} // namespace DeviceCore
