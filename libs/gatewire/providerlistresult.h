#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>

#include <common/field.h>
#include <common/group.h>
#include <common/logo.h>
#include <common/provider.h>

#include <QDomNode>
#include <QString>

// The provider catalogue: groups, providers with their payment fields, and
// the logos of both, in reply order.
class GATEWIRE_EXPORT ProviderListResult : public AbstractResponseResult
{
public:
    // False only when the node is not an element named exactly "provlist";
    // groups and providers are taken whatever their content.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    bool parseGroupIsOk(const QDomNode& node);
    bool parseProviderIsOk(const QDomNode& node);
    // Fills `field` from a "number", "text", "list" or "image" element.
    static bool parseFieldIsOk(const QDomNode& node, Field& field);
    bool parseLogoIsOk(const QDomNode& node, bool isProvider, QString itemId);

    GroupList groups;
    ProviderList providers;
    LogoList logos;
};
