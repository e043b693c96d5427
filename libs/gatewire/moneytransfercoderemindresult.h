#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>

// The gateway's acceptance of a money-transfer code reminder; it carries
// nothing but its presence.
class GATEWIRE_EXPORT MoneyTransferCodeRemindResult : public AbstractResponseResult
{
public:
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;
};
