#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

#include <QString>

// Looks up an identified person by phone number.
class GATEWIRE_EXPORT FindPersonCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    QString phone;
};
