#pragma once

#include <createmoneytransfer/createmoneytransfer.h>

#include <plugincore/iplugin.h>

// Root object of the "createmoneytransfer" plug-in: the creation process
// itself, one object for every transfer sent.
class CreateTransferPlugin : public CreateMoneyTransfer, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "createmoneytransfer.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;
};
