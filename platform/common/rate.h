#pragma once

#include <common/common_global.h>

#include <QList>
#include <QMetaType>
#include <QString>

// Currency conversion of a provider. Both rates are given against the gateway
// currency (currForSend): one unit of it is worth dealerRate units of the
// dealer currency and provRate units of the provider currency. Hence
//
//     convertDealerToGate(d)   = d / dealerRate
//     convertGateToDealer(g)   = g * dealerRate
//     convertGateToProvider(g) = g * provRate
//
// and the default rate (both 1.0) converts nothing. A rate that is not above
// zero cannot convert: the result is 0, so no amount comes out of a broken
// rate. Nothing is rounded here: amounts sent to the gateway or a device are
// rounded to cents by their senders (Utillity::toCents, Utillity::roundOur).
class COMMON_EXPORT Rate
{
public:
    double convertDealerToGate(double amount) const;
    double convertGateToDealer(double amount) const;
    double convertGateToProvider(double amount) const;

    QString providerId;
    int currForSend = 0;    // gateway currency
    int provCurr = 1;       // provider currency
    int dealerCurr = 1;     // dealer currency
    double provRate = 1.0;
    double dealerRate = 1.0;
};

typedef QList<Rate> RateList;

Q_DECLARE_METATYPE(Rate)
