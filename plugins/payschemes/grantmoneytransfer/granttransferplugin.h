#pragma once

#include <grantmoneytransfer/grantmoneytransfer.h>

#include <plugincore/iplugin.h>

// Root object of the "grantmoneytransfer" plug-in: the pay-out process
// itself, one object for every pay-out.
class GrantTransferPlugin : public GrantMoneyTransfer, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "grantmoneytransfer.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;
};
