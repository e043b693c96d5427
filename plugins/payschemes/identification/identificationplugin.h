#pragma once

#include <identification/identificationscheme.h>

#include <plugincore/iplugin.h>

// Root object of the "identification" plug-in: the identification process
// itself, one object for every identification of the program run.
class IdentificationPlugin : public IdentificationScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "identification.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    IdentificationPlugin();

    QString pluginName() const override;
    int typeCode() const override;
};
