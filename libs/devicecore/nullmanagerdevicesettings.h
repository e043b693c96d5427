#pragma once

#include <devicecore/abstractmanagerdevicesettings.h>

#include <QObject>

namespace DeviceCore {

// Keeps nothing: the devices manager's store until it is given a real one.
class DEVICECORE_EXPORT NullManagerDeviceSettings : public QObject, public AbstractManagerDeviceSettings
{
    Q_OBJECT

public:
    explicit NullManagerDeviceSettings(QObject* parent = nullptr);

    QStringList loadDevices() override;
    void removeDevice(const QString& name) override;
    bool saveDeviceSettings(const QHash<QString, QString>& settings, const QString& name) override;
    QHash<QString, QString> loadDeviceSettings(const QString& name) override;
};

} // namespace DeviceCore
