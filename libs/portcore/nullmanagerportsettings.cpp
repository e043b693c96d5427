/*
 * Answers each store request with an empty result, so PortsManager can call its store without a
 * null check. The empty list from loadPorts() also lets the manager's constructor finish without
 * listing any devices.
 */
#include "nullmanagerportsettings.h"

namespace PortSystem {

NullManagerPortSettings::NullManagerPortSettings(QObject* parent)
    : QObject(parent)
{
}

QStringList NullManagerPortSettings::loadPorts()
{
    return QStringList();
}

// False tells the caller that nothing was kept, so PortsManager does not log the settings as
// saved.
bool NullManagerPortSettings::savePortSettings(const QHash<QString, QString>& settings,
                                               const QString& portName)
{
    Q_UNUSED(settings)
    Q_UNUSED(portName)
    return false;
}

void NullManagerPortSettings::removePortSettings(const QString& portName)
{
    Q_UNUSED(portName)
}

QHash<QString, QString> NullManagerPortSettings::loadPortSettings(const QString& portName)
{
    Q_UNUSED(portName)
    return QHash<QString, QString>();
}

} // namespace PortSystem
