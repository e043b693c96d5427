#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

#include <QString>

// The provider catalogue; logos names the kind of logos to list.
class GATEWIRE_EXPORT ProviderListCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    QString logos;
};
