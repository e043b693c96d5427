#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>
#include <gatewire/paymentinfo.h>

// The online check of a payment before it is taken.
class GATEWIRE_EXPORT CheckCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    bool async = false;
    int timeout = 0;  // sent only when not async
    PaymentInfo payment;
};
