#pragma once

#include <electrocity/electrocityscheme.h>

#include <plugincore/iplugin.h>

// Root object of the "electrocity" plug-in: the electricity and water token
// scheme itself, one object for every payment made with it.
class ElectrocityPlugin : public ElectrocityScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "electrocity.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;
};
