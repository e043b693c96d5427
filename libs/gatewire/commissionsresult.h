#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>

#include <common/commission.h>

// The commissions reply: one commission per provider, in reply order.
class GATEWIRE_EXPORT CommissionsResult : public AbstractResponseResult
{
public:
    // The root must be "comissions" (one m, as the gateway spells it).
    // Entries lacking an attribute are dropped; the event loop runs once
    // per entry, so a long list keeps the window alive.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    CommissionList commissions;
};
