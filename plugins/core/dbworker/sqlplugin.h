#pragma once

#include "sqlitewrk.h"

#include <plugincore/iplugin.h>

// Root object of the "database" plug-in: the SQLite worker itself.
class SqlPlugin : public SQLiteWrk, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "dbworker.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    explicit SqlPlugin(QObject *parent = nullptr);

    QString pluginName() const override;
    int typeCode() const override;
};
