#pragma once

#include <gatewire/gatewire_global.h>

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

// The fiscal receipt of a payment; a null date and an empty number mean
// there is none.
class GATEWIRE_EXPORT PaymentReceipt
{
public:
    QDomElement getXML(QDomDocument& doc) const;
    QString getSign() const;

    QDateTime date;
    QString number;
};
