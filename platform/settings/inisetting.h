#pragma once

#include <settings/settings_global.h>

#include <common/abstractsetting.h>

#include <QString>

class QSettings;

namespace DeviceCore {
class StandardManagerDeviceSettings;
}

namespace PortSystem {
class StandardManagerPortSettings;
}

// The program settings in the INI file "settings.ini" of the writable folder,
// keyed by the SettingKey names. The file is created owner-only (0600) and
// kept so. A setting never stored reads as its default. Every object on the
// file sees what the others store.
class SETTINGS_EXPORT IniSetting : public AbstractSetting
{
    Q_OBJECT
public:
    explicit IniSetting(QObject *parent = nullptr);
    ~IniSetting() override;

    static QString fileName();
    static QString defaultValue(SettingKey::Id id);

    QString getValue(SettingKey::Id id) const override;
    // Emits changeLanguage when the interface language changes.
    bool storeValue(SettingKey::Id id, const QString &value) override;
    // The device and port settings, groups "devices" and "ports" of the same
    // file; the stores belong to this object.
    DeviceCore::AbstractManagerDeviceSettings *getDeviceSettings() override;
    PortSystem::AbstractManagerPortSettings *getPortSettings() override;

private:
    void prepareFile();

    QSettings *m_settings = nullptr;
    DeviceCore::StandardManagerDeviceSettings *m_deviceSettings = nullptr;
    PortSystem::StandardManagerPortSettings *m_portSettings = nullptr;
};
