/*
 * Acts as a settings store that is always empty: it lists no devices and ignores removals, while a
 * save returns false so that the caller learns nothing was kept.
 */
#include "nullmanagerdevicesettings.h"

namespace DeviceCore {

NullManagerDeviceSettings::NullManagerDeviceSettings(QObject* parent)
    : QObject(parent)
{
}

QStringList NullManagerDeviceSettings::loadDevices()
{
    return QStringList();
}

void NullManagerDeviceSettings::removeDevice(const QString& name)
{
    Q_UNUSED(name)
}

bool NullManagerDeviceSettings::saveDeviceSettings(const QHash<QString, QString>& settings, const QString& name)
{
    Q_UNUSED(settings)
    Q_UNUSED(name)
    return false;
}

QHash<QString, QString> NullManagerDeviceSettings::loadDeviceSettings(const QString& name)
{
    Q_UNUSED(name)
    return QHash<QString, QString>();
}

} // namespace DeviceCore
