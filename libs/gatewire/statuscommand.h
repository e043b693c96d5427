/*
 * A command around one registered payment, which supplies both the XML content and the text to
 * sign.
 */
#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>
#include <gatewire/registeredpaymentinfo.h>

// The state of a registered payment.
class GATEWIRE_EXPORT StatusCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    RegisteredPaymentInfo payment;
};
