/*
 * Declares a request without fields of its own, so its element and signed text never vary.
 */
#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

// The commissions of the providers.
class GATEWIRE_EXPORT CommissionCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;
};
