#pragma once

#include <plugincore/pluginsmanager.h>

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace DatabasePlugin {

// The program's own database plug-in from the build's bin/plugins, loaded
// as the start-up loads it; null when the build has none.
inline QSharedPointer<QObject> load()
{
    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    plugins->setPluginPath(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/bin/plugins"));
    plugins->setSearchDeep(1);
    plugins->loadPlugins();
    return plugins->plugin(QStringLiteral("database"));
}

} // namespace DatabasePlugin
