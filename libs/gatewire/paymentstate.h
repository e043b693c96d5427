#pragma once

#include <gatewire/gatewire_global.h>

#include <common/paymentstatecode.h>
#include <common/paymentstatetype.h>

#include <QDateTime>
#include <QDomNode>
#include <QString>

// A payment's state at the gateway: the "state" element inside a "payment"
// element.
class GATEWIRE_EXPORT PaymentState
{
public:
    // Code 13 (a new record), type 3, the current local time.
    PaymentState();

    // Fills the fields from a "state" element. False when the node is not
    // one, or lacks "code", "type" or "date"; the missing ones keep their
    // starting values.
    bool init(QDomNode node);
    QString print(QString prefix);

    QString description;
    PaymentStateCode::CodeId code;
    PaymentStateType::TypeId type;
    QDateTime date;

private:
    void reset();
};
