#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>

#include <common/attribute.h>

#include <QDomNodeList>

// The PIN vouchers on offer: one Attribute per voucher, the face value as
// its name and the airtime text as its value. Empty: none available.
class GATEWIRE_EXPORT GetVouchersResult : public AbstractResponseResult
{
public:
    // Never fails; the reader judges the reply by its request result.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    // Takes the nodes named exactly "voucher".
    void parseVouchers(const QDomNodeList& nodes);

    AttributeList vouchers;
};
