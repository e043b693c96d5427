#pragma once

#include <checkordalis/checkordalis.h>

#include <plugincore/iplugin.h>

// Root object of the "checkordalis" plug-in: the check process itself, one
// object for every run.
class SchemeCheckOrdalis : public CheckOrdalis, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "checkordalis.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;
};
