#pragma once

#include <gatewire/gatewire_global.h>

#include <common/paymentresultcode.h>

#include <QDomNode>
#include <QString>

// The gateway's verdict on one payment: the "result" element inside a
// "payment" element.
class GATEWIRE_EXPORT PaymentResult
{
public:
    // The code starts at the neutral value, so a payment answer without a
    // "result" element never reads as a success.
    PaymentResult();

    // Fills the fields from a "result" element; the code keeps its value
    // until a "code" attribute is read. False when the node is not one, or
    // lacks "code" or "fatal".
    bool init(QDomNode node);
    QString print(QString prefix);

    QString description;
    PaymentResultCode::CodeId code;
    bool fatal;
};
