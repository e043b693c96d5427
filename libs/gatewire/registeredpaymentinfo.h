#pragma once

#include <gatewire/gatewire_global.h>

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// A payment the gateway has registered: the point's id and the gateway's.
class GATEWIRE_EXPORT RegisteredPaymentInfo
{
public:
    QDomElement getXML(QDomDocument& doc) const;
    QString getSign() const;

    qlonglong id = 0;
    qlonglong ptId = 0;
};
