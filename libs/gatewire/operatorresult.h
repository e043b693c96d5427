#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/balanceresult.h>
#include <gatewire/gatewire_global.h>

#include <QString>

// An "operator" element: dealer, point and operator names with a balance.
class GATEWIRE_EXPORT OperatorResult : public AbstractResponseResult
{
public:
    // True only when the three names are present and a "balance" element
    // below parses.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    BalanceResult balance;
    QString dealer;
    QString point;
    QString user;
};
