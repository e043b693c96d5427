#pragma once

#include <refund/refundscheme.h>

#include <plugincore/iplugin.h>

// Root object of the "refund" plug-in: the refund itself, one object for
// every refund made with it.
class RefundPlugin : public RefundScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "refund.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;
};
