#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>
#include <gatewire/paymentinfo.h>
#include <gatewire/registeredpaymentinfo.h>

#include <QList>

// Payments of several kinds in one request. Batched checks and pay orders
// carry neither async nor a time-out.
class GATEWIRE_EXPORT BatchCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    // Cash-in entries come first in the signed text, although the check
    // group comes first in the document.
    QString getSign() override;

    QList<PaymentInfo> check;
    QList<PaymentInfo> cashin;
    QList<RegisteredPaymentInfo> pay;
    QList<RegisteredPaymentInfo> status;
};
