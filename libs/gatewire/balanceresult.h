#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>

// The operator's balance: the "balance" element, also nested in the init
// and operator elements.
class GATEWIRE_EXPORT BalanceResult : public AbstractResponseResult
{
public:
    // False without "currency_id" (read at once) or without "over" (the
    // other values are still read).
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    double over = 0;
    double balance = 0;
    int currencyId = 0;
};
