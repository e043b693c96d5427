/*
 * Holds the options of one provider list request; they are set before getXML reads them.
 */
#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

#include <QString>

// The providers with optional ranges and commissions.
class GATEWIRE_EXPORT ProvidersCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    bool needRange = false;
    bool needCommission = false;
    bool imgType = false;
    // Empty means no country attribute is sent.
    QString country;
};
