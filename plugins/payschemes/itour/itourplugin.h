#pragma once

#include <itour/itourscheme.h>

#include <plugincore/iplugin.h>

// Root object of the "itur" plug-in: the Itour scheme itself, one object for
// every payment made with it.
class ItourPlugin : public ItourScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "itour.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;
};
