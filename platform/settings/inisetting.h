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
//
// A file that is there but cannot be used (no plain file, unreadable, not a
// settings text) is damaged: it is never written, stored values are refused
// and every setting reads as its default, so that the program can say so
// instead of running on defaults.
class SETTINGS_EXPORT IniSetting : public AbstractSetting
{
    Q_OBJECT
public:
    enum FileState { Usable, NotAFile, Unreadable, NotSettings };
    Q_ENUM(FileState)

    explicit IniSetting(QObject *parent = nullptr);
    ~IniSetting() override;

    // How the settings file was found when this object was made.
    FileState fileState() const;

    static QString fileName();
    static QString defaultValue(SettingKey::Id id);

    QString getValue(SettingKey::Id id) const override;
    bool isStored(SettingKey::Id id) const override;
    // Emits changeLanguage when the interface language changes.
    bool storeValue(SettingKey::Id id, const QString &value) override;
    // The device and port settings, groups "devices" and "ports" of the same
    // file; the stores belong to this object.
    DeviceCore::AbstractManagerDeviceSettings *getDeviceSettings() override;
    PortSystem::AbstractManagerPortSettings *getPortSettings() override;

private:
    static FileState inspectFile(const QString &path);
    void prepareFile();

    QSettings *m_settings = nullptr;
    DeviceCore::StandardManagerDeviceSettings *m_deviceSettings = nullptr;
    PortSystem::StandardManagerPortSettings *m_portSettings = nullptr;
    FileState m_fileState = Usable;
};
