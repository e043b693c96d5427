#pragma once

#include <default/defaultpaymentscheme.h>

#include <plugincore/iplugin.h>

// Root object of the "default" plug-in: the default payment scheme itself,
// one object for every payment made with it.
class DefaultPlugin : public DefaultPaymentScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "default.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    DefaultPlugin();

    QString pluginName() const override;
    int typeCode() const override;
};
