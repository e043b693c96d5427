#pragma once

#include <plugincore/pluginsmanager.h>

#include <QDir>
#include <QSharedPointer>
#include <QString>
#include <QtTest>

namespace TestSupport {

// Loads the plug-ins built into bin/plugins as the program loads them and
// gives the one called name, null when it did not load.
inline QSharedPointer<QObject> loadBuiltPlugin(const QString& name)
{
    PluginsSystem::PluginsManager* manager = PluginsSystem::PluginsManager::instance();
    manager->setSearchDeep(1);
    manager->setPluginPath(QDir(qEnvironmentVariable("TELLARY_BUILD_DIR")).filePath(QStringLiteral("bin/plugins")));
    manager->loadPlugins();
    return manager->plugin(name);
}

// The loaded plug-in called name is listed among the core plug-ins and is root.
inline void verifyCorePlugin(const QString& name, const QSharedPointer<QObject>& root)
{
    PluginsSystem::PluginsManager* manager = PluginsSystem::PluginsManager::instance();
    QVERIFY(manager->findWithType(QStringLiteral("core")).contains(name));
    QCOMPARE(manager->plugin(name), root);
}

} // namespace TestSupport
