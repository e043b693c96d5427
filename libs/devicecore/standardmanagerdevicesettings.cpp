#include "standardmanagerdevicesettings.h"

#include <logging/logger.h>

#include <QSettings>

namespace DeviceCore {

StandardManagerDeviceSettings::StandardManagerDeviceSettings(QSettings* settings, QObject* parent)
    : QObject(parent)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
    , m_settings(settings)
    , m_groupName(QStringLiteral("devices"))
    , m_ownsSettings(false)
{
    m_logger->debug(QStringLiteral("StandardManagerDeviceSettings: I'am Created"));
    if (!m_settings) {
        m_logger->warn(QStringLiteral(
            "StandardManagerDeviceSettings: Uncorrect QSettings object.Use default QSettings object."));
        m_settings = new QSettings;
        m_ownsSettings = true;
    }
}

StandardManagerDeviceSettings::~StandardManagerDeviceSettings()
{
    if (m_ownsSettings)
        delete m_settings;
    m_logger->debug(QStringLiteral("StandardManagerDeviceSettings: I'am Deleted"));
}

void StandardManagerDeviceSettings::setGroupName(const QString& name)
{
    if (name.isEmpty()) {
        m_logger->warn(QStringLiteral("StandardManagerDeviceSettings: Uncorrect group name = %1.Use group name = %2")
                           .arg(name, m_groupName));
        return;
    }
    m_groupName = name;
}

QString StandardManagerDeviceSettings::groupName() const
{
    return m_groupName;
}

QStringList StandardManagerDeviceSettings::loadDevices()
{
    m_settings->beginGroup(m_groupName);
    const QStringList devices = m_settings->childGroups();
    m_settings->endGroup();
    return devices;
}

void StandardManagerDeviceSettings::removeDevice(const QString& name)
{
    if (name.isEmpty()) {
        m_logger->error(QStringLiteral(
            "StandardManagerDeviceSettings: Fail remove device settings.Device name is empty"));
        return;
    }
    m_settings->beginGroup(m_groupName);
    if (m_settings->childGroups().contains(name, Qt::CaseSensitive))
        m_settings->remove(name);
    m_settings->endGroup();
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

    m_settings->beginGroup(m_groupName);
    m_settings->beginGroup(name);
    bool saved = true;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        if (it.key().isEmpty()) {
            m_logger->error(QStringLiteral(
                "StandardManagerDeviceSettings: Fail save device settings for device %1. Key settings is empty").arg(name));
            saved = false;
            break;
        }
        m_settings->setValue(it.key(), it.value());
    }
    m_settings->endGroup();
    m_settings->endGroup();
    return saved;
}

QHash<QString, QString> StandardManagerDeviceSettings::loadDeviceSettings(const QString& name)
{
    QHash<QString, QString> settings;
    if (name.isEmpty())
        return settings;
    m_settings->beginGroup(m_groupName);
    m_settings->beginGroup(name);
    const QStringList keys = m_settings->childKeys();
    for (const QString& key : keys)
        settings.insert(key, m_settings->value(key).toString());
    m_settings->endGroup();
    m_settings->endGroup();
    return settings;
}

} // namespace DeviceCore
