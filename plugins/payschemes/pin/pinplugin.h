#pragma once

#include <pin/pinscheme.h>

#include <plugincore/iplugin.h>

// Root object of the "pin" plug-in: the voucher sale itself, one object for
// every sale made with it.
class PinPlugin : public PinScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "pin.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;
};
