#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>
#include <gatewire/registeredpaymentinfo.h>

// The payment order for a registered payment.
class GATEWIRE_EXPORT PayCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    bool async = false;
    int timeout = 0;  // sent only when not async
    RegisteredPaymentInfo payment;
};
