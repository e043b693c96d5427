#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>
#include <gatewire/paymentstatus.h>

#include <QList>

// The answer to a batch request: the "batch" element, its payments grouped
// by the kind of request each answers.
class GATEWIRE_EXPORT BatchResult : public AbstractResponseResult
{
public:
    // Reads every group to the end; a payment that fails is left out of
    // its list and makes the result false, the others are kept.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    QList<PaymentStatus> check;
    QList<PaymentStatus> cashin;
    QList<PaymentStatus> pay;
    QList<PaymentStatus> status;
};
