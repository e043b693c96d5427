#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

#include <QString>

// Looks up money transfers by the search text.
class GATEWIRE_EXPORT FindMoneyTransferCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    QString search;
};
