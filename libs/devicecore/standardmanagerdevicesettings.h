#pragma once

#include <devicecore/abstractmanagerdevicesettings.h>
#include <portcore/settingsgroupstore.h>

#include <QObject>

class QSettings;

namespace Log4Qt {
class Logger;
}

namespace DeviceCore {

// Devices' settings in a QSettings object: <group>/<device id>/<key>, values as texts.
class DEVICECORE_EXPORT StandardManagerDeviceSettings : public QObject, public AbstractManagerDeviceSettings
{
    Q_OBJECT

public:
    // Without a settings object the application's default QSettings is made and owned.
    explicit StandardManagerDeviceSettings(QSettings* settings, QObject* parent = nullptr);
    ~StandardManagerDeviceSettings() override;

    // An empty name is refused and the group kept.
    void setGroupName(const QString& name);
    QString groupName() const;

    QStringList loadDevices() override;
    void removeDevice(const QString& name) override;
    bool saveDeviceSettings(const QHash<QString, QString>& settings, const QString& name) override;
    QHash<QString, QString> loadDeviceSettings(const QString& name) override;

private:
    Log4Qt::Logger* m_logger;
    PortSystem::SettingsGroupStore m_store;
};

} // namespace DeviceCore
