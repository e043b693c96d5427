#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

#include <QString>

// Asks the gateway to send a money transfer's code again.
class GATEWIRE_EXPORT MoneyTransferCodeRemindCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    QString id;
};
