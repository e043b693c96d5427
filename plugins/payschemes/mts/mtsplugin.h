#pragma once

#include <default/defaultpaymentscheme.h>

#include <plugincore/iplugin.h>

// Root object of the "mts" plug-in and its scheme: the default payment with
// the receipt of the mobile operator MTS. The receipt template is always
// taken from the Russian templates, and a stored payment the gateway
// returned nothing for says that it was taken without the operator's
// acceptance.
class MtsPlugin : public DefaultPaymentScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "mts.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    MtsPlugin();

    // "mts_check_payment.tmp", else "check_payment.tmp", in the Russian
    // templates whatever the interface language; empty when neither can be read.
    QString loadReceiptTempate() override;
    // The printable attributes, or the two notices when there are none.
    QString attributesToString(AttributeList attributes) override;

    QString pluginName() const override;
    int typeCode() const override;
};
