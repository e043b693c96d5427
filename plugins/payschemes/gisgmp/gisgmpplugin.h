#pragma once

#include <gisgmp/gisgmpscheme.h>

#include <plugincore/iplugin.h>

// Root object of the "gisgmp" plug-in: the GIS GMP scheme itself, one object
// for every payment made with it.
class GisgmpPlugin : public GisgmpScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "gisgmp.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;
};
