#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>
#include <gatewire/paymentinfo.h>

// Registers a payment whose cash was taken.
class GATEWIRE_EXPORT CashinCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    PaymentInfo payment;
    int timeout = 0;  // sent only when above 0
};
