#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>

#include <common/rate.h>

// The rates reply: one currency conversion per provider, in reply order.
class GATEWIRE_EXPORT RatesResult : public AbstractResponseResult
{
public:
    // Entries without "id" or "currency_id", or with a rate child lacking
    // its currency, are dropped; the event loop runs once per entry.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    RateList rates;
};
