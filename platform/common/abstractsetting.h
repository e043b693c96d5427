#pragma once

#include <common/common_global.h>
#include <common/settingkey.h>

#include <QObject>
#include <QString>

namespace DeviceCore {
class AbstractManagerDeviceSettings;
}
namespace PortSystem {
class AbstractManagerPortSettings;
}

// The program settings, read and written by SettingKey. Registry name "settings".
class COMMON_EXPORT AbstractSetting : public QObject
{
    Q_OBJECT
public:
    explicit AbstractSetting(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // The setting as text; its default when it was never stored.
    virtual QString getValue(SettingKey::Id id) const = 0;
    // Whether a value of its own, not empty, is stored (a default does not
    // count). Tells about a secret without handing it out.
    virtual bool isStored(SettingKey::Id id) const { return !getValue(id).isEmpty(); }
    // Stores the setting; false when it could not be written.
    virtual bool storeValue(SettingKey::Id id, const QString &value) = 0;
    // The stores of the device and port settings; null while there are none.
    virtual DeviceCore::AbstractManagerDeviceSettings *getDeviceSettings() = 0;
    virtual PortSystem::AbstractManagerPortSettings *getPortSettings() = 0;

signals:
    void changeLanguage(QString language);
};
