#pragma once

#include <deal/dealscheme.h>

#include <plugincore/iplugin.h>

// The deal of the Velmont edition, and the root object of the "velmont"
// plug-in. Its fields page has no customer phone editor and no checks beyond
// the fields' own; "Proceed" leads straight to the amount page; the
// commission line tells the commission and the amount limits; the receipt
// leaves "%%agreement_date%%" as it stands.
class VelmontScheme : public DealScheme, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "velmont.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    QString pluginName() const override;
    int typeCode() const override;

protected:
    QString commissionText() const override;
    bool fillsAgreementDate() const override;
    SplitPaymentWidget* createSplitPaymentWidget() const override;
    MultiPaymentsTable* createPaymentsTable() const override;
};
