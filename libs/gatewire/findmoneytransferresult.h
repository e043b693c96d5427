#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>

#include <QString>

// The money transfers found: the whole "moneyTransfers" element kept as XML
// text for the pay-out scheme to read.
class GATEWIRE_EXPORT FindMoneyTransferResult : public AbstractResponseResult
{
public:
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    QString xml;
};
