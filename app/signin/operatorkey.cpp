/*
 * Gets the plug-in's object from the manager and calls its key method by name through Qt's
 * meta-object system, so no type of the plug-in is needed here. Both readable() and
 * privateKeyData() go through reader(), which logs a missing plug-in on each call.
 */
#include "operatorkey.h"

#include "defaultlog.h"

#include <plugincore/pluginsmanager.h>

const char* const OperatorKey::PluginName = "operatorkey";

OperatorKey::OperatorKey(PluginsSystem::PluginsManager* plugins)
    : m_plugins(plugins)
{
}

QObject* OperatorKey::reader() const
{
    // The manager keeps the plug-in's object for the rest of the run.
    QObject* plugin = m_plugins->plugin(QLatin1String(PluginName)).data();
    if (!plugin)
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The key plug-in \"%1\" is not loaded: key files cannot be read")
                                          .arg(QLatin1String(PluginName)));
    return plugin;
}

bool OperatorKey::readable() const
{
    return reader() != nullptr;
}

QByteArray OperatorKey::privateKeyData(const QString& keyPath) const
{
    QObject* plugin = reader();
    QByteArray data;
    // The name and the types must match an invokable method of the plug-in, or the call returns
    // false and data stays empty. The direct connection has data filled on return.
    if (plugin
        && !QMetaObject::invokeMethod(plugin, "privateKeyData", Qt::DirectConnection, Q_RETURN_ARG(QByteArray, data),
                                      Q_ARG(QString, keyPath)))
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The key plug-in \"%1\" reads no key")
                                          .arg(QLatin1String(PluginName)));
    return data;
}
