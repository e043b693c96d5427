#pragma once

#include <identitycheck/identitycheckprocess.h>

#include <plugincore/iplugin.h>

// Root object of the "checkidentification" plug-in: the identity check
// itself, one object for every check of the program run.
class IdentityCheckPlugin : public IdentityCheckProcess, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "checkidentification.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    IdentityCheckPlugin();

    QString pluginName() const override;
    int typeCode() const override;
};
