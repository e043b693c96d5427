#pragma once

#include <support/builtplugins.h>
#include <support/fakehandler/fakehandler.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <plugincore/pluginsmanager.h>

#include <QFile>
#include <QSharedPointer>
#include <QString>

namespace StarterPlugins {

// A plug-in folder for the start-up object with only the program's database,
// HTTP, key reader and help plug-ins (links to the build's), loaded from
// there, and a stand-in for the gateway side registered as "handler" before
// the start.
// Null, with the reason, when a plug-in is missing.
inline TestSupport::FakeHandler* prepare(const QString& folder, QString& failure)
{
    for (const QString& library : {QStringLiteral("libdbworker.so"), QStringLiteral("libhttpclient.so"),
                                   QStringLiteral("libkeyreader.so"), QStringLiteral("libhelpviewerplugin.so")}) {
        const QString built = TestSupport::builtPluginPath(library);
        if (!QFile::link(built, folder + QLatin1Char('/') + library)) {
            failure = built;
            return nullptr;
        }
    }

    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    plugins->setSearchDeep(1);
    plugins->setPluginPath(folder);
    plugins->loadPlugins();
    const auto db = plugins->plugin(QStringLiteral("database")).dynamicCast<AbstractDb>();
    if (!db) {
        failure = QStringLiteral("no database plug-in");
        return nullptr;
    }
    auto* handler = new TestSupport::FakeHandler(db.data());
    InstanceHolder::instance()->put(QStringLiteral("handler"), QSharedPointer<QObject>(handler));
    return handler;
}

} // namespace StarterPlugins
