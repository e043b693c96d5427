#pragma once

#include <ensp/enspscheme.h>

#include <plugincore/iplugin.h>

// Root object of the "ensp" plug-in: the utility bill scheme itself, one
// object for every payment made with it.
class EnspPlugin : public EnspScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "ensp.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;
};
