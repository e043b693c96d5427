#include "standardmanagerportsettings.h"

#include <logging/logger.h>

#include <QSettings>

namespace PortSystem {

StandardManagerPortSettings::StandardManagerPortSettings(QSettings* settings, QObject* parent)
    : QObject(parent)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
    , m_groupName(QStringLiteral("ports"))
    , m_settings(settings)
    , m_ownsSettings(false)
{
    m_logger->debug(QStringLiteral("StandardManagerPortSettings: I'am created"));
    if (!m_settings) {
        m_logger->warn(QStringLiteral(
            "StandardManagerPortSettings: Incorrect QSettings object.Use default QSettings object."));
        m_settings = new QSettings;
        m_ownsSettings = true;
    }
}

StandardManagerPortSettings::~StandardManagerPortSettings()
{
    if (m_ownsSettings)
        delete m_settings;
    m_logger->debug(QStringLiteral("StandardManagerPortSettings: I'am deleted"));
}

void StandardManagerPortSettings::setGroupName(const QString& name)
{
    if (name.isEmpty()) {
        m_logger->warn(QStringLiteral("StandardManagerPortSettings: Incorrect group name = %1.Use group name = %2")
                           .arg(name, m_groupName));
        return;
    }
    m_groupName = name;
}

QString StandardManagerPortSettings::groupName() const
{
    return m_groupName;
}

QStringList StandardManagerPortSettings::loadPorts()
{
    m_settings->beginGroup(m_groupName);
    const QStringList ports = m_settings->childGroups();
    m_settings->endGroup();
    return ports;
}

bool StandardManagerPortSettings::savePortSettings(const QHash<QString, QString>& settings,
                                                   const QString& portName)
{
    if (portName.isEmpty()) {
        m_logger->error(QStringLiteral("StandardManagerPortSettings: Fail save port settings.Port name is empty"));
        return false;
    }

    m_settings->beginGroup(m_groupName);
    m_settings->beginGroup(portName);
    bool saved = true;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        if (it.key().isEmpty()) {
            m_logger->error(QStringLiteral("StandardManagerPortSettings: Fail save port settings for port %1.Key settings is empty")
                                .arg(portName));
            saved = false;
            break;
        }
        m_settings->setValue(it.key(), it.value());
    }
    m_settings->endGroup();
    m_settings->endGroup();
    return saved;
}

void StandardManagerPortSettings::removePortSettings(const QString& portName)
{
    if (portName.isEmpty()) {
        m_logger->error(QStringLiteral("StandardManagerPortSettings: Fail remove port settings.Port name is empty"));
        return;
    }
    m_settings->beginGroup(m_groupName);
    if (m_settings->childGroups().contains(portName, Qt::CaseSensitive))
        m_settings->remove(portName);
    m_settings->endGroup();
}

QHash<QString, QString> StandardManagerPortSettings::loadPortSettings(const QString& portName)
{
    QHash<QString, QString> settings;
    if (portName.isEmpty())
        return settings;
    m_settings->beginGroup(m_groupName);
    m_settings->beginGroup(portName);
    const QStringList keys = m_settings->childKeys();
    for (const QString& key : keys)
        settings.insert(key, m_settings->value(key).toString());
    m_settings->endGroup();
    m_settings->endGroup();
    return settings;
}

} // namespace PortSystem
