#pragma once

#include "pelmorahandler.h"

#include <plugincore/iplugin.h>

// Root object of the "handler" plug-in: the gateway handler itself.
class PelmoraHandlerPlugin : public PelmoraHandler, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "handler.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    explicit PelmoraHandlerPlugin(QObject *parent = nullptr);

    QString pluginName() const override;
    int typeCode() const override;
};
