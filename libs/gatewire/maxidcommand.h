#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

// The highest payment id the gateway knows for the point.
class GATEWIRE_EXPORT MaxIdCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;
};
