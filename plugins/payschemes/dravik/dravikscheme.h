#pragma once

#include <deal/dealscheme.h>

#include <plugincore/iplugin.h>

// The deal of the Dravik edition, and the root object of the "dravik"
// plug-in. Its fields page offers the customer's phone or e-mail when asked
// to, holds the field "account" to a digit checksum and checks the account
// online with the gateway before the amount page.
class DravikScheme : public DealScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "dravik.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;

protected:
    // A check-only payment of the provider's minimum, followed for 120 s.
    void onFieldsComplete() override;
    void onCheckingComplete(AttributeList paymentAttributes) override;
    void onCheckingError(QString errorMessage) override;
    void onCheckingTimeout() override;

    PaymentFieldListView* createFieldListView() override;
    bool checkFields() override;
};
