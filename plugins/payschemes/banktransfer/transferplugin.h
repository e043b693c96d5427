#pragma once

#include <banktransfer/banktransferscheme.h>

#include <plugincore/iplugin.h>

// Root object of a transfer plug-in: the transfer scheme itself, one object
// for every payment made with it. The bank and the card transfer plug-ins
// are built from these sources; the build names the root class, the
// plug-in and its metadata file (TRANSFER_PLUGIN_CLASS, TRANSFER_PLUGIN_NAME,
// TRANSFER_PLUGIN_METADATA).
class TRANSFER_PLUGIN_CLASS : public BankTransferScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE TRANSFER_PLUGIN_METADATA)
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    TRANSFER_PLUGIN_CLASS();

    QString pluginName() const override;
    int typeCode() const override;
};
