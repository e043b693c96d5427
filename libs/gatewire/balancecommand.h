#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

// The operator's balance.
class GATEWIRE_EXPORT BalanceCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;
};
