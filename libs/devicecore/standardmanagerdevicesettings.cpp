#include "standardmanagerdevicesettings.h"

#include <logging/logger.h>

namespace DeviceCore {

StandardManagerDeviceSettings::StandardManagerDeviceSettings(QSettings* settings, QObject* parent)
    : QObject(parent)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
    , m_store(settings, QStringLiteral("devices"))
{
    m_logger->debug(QStringLiteral("StandardManagerDeviceSettings: I'am Created"));
    if (!settings) {
        m_logger->warn(QStringLiteral(
            "StandardManagerDeviceSettings: Uncorrect QSettings object.Use default QSettings object."));
    }
}

StandardManagerDeviceSettings::~StandardManagerDeviceSettings()
{
    m_logger->debug(QStringLiteral("StandardManagerDeviceSettings: I'am Deleted"));
}

void StandardManagerDeviceSettings::setGroupName(const QString& name)
{
    if (!m_store.setGroupName(name)) {
        m_logger->warn(QStringLiteral("StandardManagerDeviceSettings: Uncorrect group name = %1.Use group name = %2")
                           .arg(name, m_store.groupName()));
    }
}

QString StandardManagerDeviceSettings::groupName() const
{
    return m_store.groupName();
}

QStringList StandardManagerDeviceSettings::loadDevices()
{
    return m_store.entries();
}

void StandardManagerDeviceSettings::removeDevice(const QString& name)
{
    if (name.isEmpty()) {
        m_logger->error(QStringLiteral(
            "StandardManagerDeviceSettings: Fail remove device settings.Device name is empty"));
        return;
    }
    m_store.remove(name);
}

bool StandardManagerDeviceSettings::saveDeviceSettings(const QHash<QString, QString>& settings,
                                                       const QString& name)
{
    if (settings.isEmpty()) {
        m_logger->error(QStringLiteral(
            "StandardManagerDeviceSettings: Fail save device settings for device %1. Hash is empty").arg(name));
        return false;
    }
    if (name.isEmpty()) {
        m_logger->error(QStringLiteral("Fail save device settings. Device name is empty"));
        return false;
    }
    if (!m_store.save(settings, name)) {
        m_logger->error(QStringLiteral(
            "StandardManagerDeviceSettings: Fail save device settings for device %1. Key settings is empty").arg(name));
        return false;
    }
    return true;
}

QHash<QString, QString> StandardManagerDeviceSettings::loadDeviceSettings(const QString& name)
{
    return m_store.load(name);
}

} // namespace DeviceCore
