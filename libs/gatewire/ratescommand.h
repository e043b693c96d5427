#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

// The currency rates of the providers.
class GATEWIRE_EXPORT RatesCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;
};
