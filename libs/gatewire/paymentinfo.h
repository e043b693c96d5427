#pragma once

#include <gatewire/gatewire_global.h>
#include <gatewire/paymentreceipt.h>

#include <common/fieldlist.h>

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// A payment the gateway does not know yet, with the values entered for its
// provider's fields. The user amount sent is amount plus commission.
class GATEWIRE_EXPORT PaymentInfo
{
public:
    QDomElement getXML(QDomDocument& doc) const;
    QString getSign() const;

    qlonglong id = 0;
    QString provider;
    double amount = 0.0;
    double commission = 0.0;
    PaymentReceipt receipt;
    FieldList fields;
};
