/*
 * Keeps the ports' settings by passing each call to m_store and turning its refusals into log
 * messages. The store reports failure only through its return value; the messages, and the checks
 * for an empty port name before saving or removing, are added here. The group is "ports" until
 * setGroupName() replaces it.
 */
#include "standardmanagerportsettings.h"

#include <logging/logger.h>

namespace PortSystem {

StandardManagerPortSettings::StandardManagerPortSettings(QSettings* settings, QObject* parent)
    : QObject(parent)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
    , m_store(settings, QStringLiteral("ports"))
{
    m_logger->debug(QStringLiteral("StandardManagerPortSettings: I'am created"));
    // m_store was already built from the same null pointer and has made its own default settings,
    // so the object is usable and a warning is enough.
    if (!settings) {
        m_logger->warn(QStringLiteral(
            "StandardManagerPortSettings: Incorrect QSettings object.Use default QSettings object."));
    }
}

StandardManagerPortSettings::~StandardManagerPortSettings()
{
    m_logger->debug(QStringLiteral("StandardManagerPortSettings: I'am deleted"));
}

void StandardManagerPortSettings::setGroupName(const QString& name)
{
    if (!m_store.setGroupName(name)) {
        // groupName() is asked after the refusal, so it gives the group still in use.
        m_logger->warn(QStringLiteral("StandardManagerPortSettings: Incorrect group name = %1.Use group name = %2")
                           .arg(name, m_store.groupName()));
    }
}

QString StandardManagerPortSettings::groupName() const
{
    return m_store.groupName();
}

QStringList StandardManagerPortSettings::loadPorts()
{
    return m_store.entries();
}

bool StandardManagerPortSettings::savePortSettings(const QHash<QString, QString>& settings,
                                                   const QString& portName)
{
    if (portName.isEmpty()) {
        m_logger->error(QStringLiteral("StandardManagerPortSettings: Fail save port settings.Port name is empty"));
        return false;
    }
    // The store stops at the first empty key and keeps what it wrote before. A QHash has no fixed
    // order, so which settings were written by then cannot be foretold.
    if (!m_store.save(settings, portName)) {
        m_logger->error(QStringLiteral("StandardManagerPortSettings: Fail save port settings for port %1.Key settings is empty")
                            .arg(portName));
        return false;
    }
    return true;
}

void StandardManagerPortSettings::removePortSettings(const QString& portName)
{
    if (portName.isEmpty()) {
        m_logger->error(QStringLiteral("StandardManagerPortSettings: Fail remove port settings.Port name is empty"));
        return;
    }
    m_store.remove(portName);
}

QHash<QString, QString> StandardManagerPortSettings::loadPortSettings(const QString& portName)
{
    // An empty name needs no check here: the store answers it with an empty hash.
    return m_store.load(portName);
}

} // namespace PortSystem
