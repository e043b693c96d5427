#pragma once

#include <plugincore/pluginsmanager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSharedPointer>
#include <QString>
#include <QtTest>

namespace TestSupport {

// The folder of the build tree the program loads its plug-ins from.
inline QString builtPluginFolder()
{
    return QDir(qEnvironmentVariable("TELLARY_BUILD_DIR")).filePath(QStringLiteral("bin/plugins"));
}

// The path of a library the build put into bin/plugins.
inline QString builtPluginPath(const QString& library)
{
    return QDir(builtPluginFolder()).filePath(library);
}

// Registers the plug-ins built into bin/plugins as the program does, by
// their metadata, without loading any of them.
inline PluginsSystem::PluginsManager* registerBuiltPlugins()
{
    PluginsSystem::PluginsManager* manager = PluginsSystem::PluginsManager::instance();
    manager->setSearchDeep(1);
    manager->setPluginPath(builtPluginFolder());
    manager->loadPlugins();
    return manager;
}

// Registers the program's key reader plug-in alone, from the folder, which
// gets a link to the build's: a sign-in or a registration reads the
// operator's key through it, and no other plug-in of the build is registered
// with it. False when the build has none.
inline bool registerKeyReader(const QString& folder)
{
    const QString library = QStringLiteral("libkeyreader.so");
    if (!QFile::link(builtPluginPath(library), QDir(folder).filePath(library)))
        return false;
    PluginsSystem::PluginsManager* manager = PluginsSystem::PluginsManager::instance();
    manager->setSearchDeep(1);
    manager->setPluginPath(folder);
    manager->loadPlugins();
    return manager->plugins().contains(QStringLiteral("keyreader"));
}

// Loads the plug-ins built into bin/plugins as the program loads them and
// gives the one called name, null when it did not load.
inline QSharedPointer<QObject> loadBuiltPlugin(const QString& name)
{
    return registerBuiltPlugins()->plugin(name);
}

// The fake scanner driver, once a test has loaded the plug-ins of its
// folder; null before.
inline QObject* fakeScannerDriver()
{
    return PluginsSystem::PluginsManager::instance()->plugin(QStringLiteral("fakescanner")).data();
}

// Whether the library is mapped into this process, as the system sees it.
inline bool isMapped(const QString& library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly)
           && QString::fromUtf8(maps.readAll()).contains(QFileInfo(library).canonicalFilePath());
}

// The loaded plug-in called name is listed among the core plug-ins and is root.
inline void verifyCorePlugin(const QString& name, const QSharedPointer<QObject>& root)
{
    PluginsSystem::PluginsManager* manager = PluginsSystem::PluginsManager::instance();
    QVERIFY(manager->findWithType(QStringLiteral("core")).contains(name));
    QCOMPARE(manager->plugin(name), root);
}

} // namespace TestSupport
