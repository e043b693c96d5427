#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

#include <common/fieldlist.h>

// Identifies a client by the fields entered for the person.
class GATEWIRE_EXPORT IdentificationCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    FieldList fields;
};
