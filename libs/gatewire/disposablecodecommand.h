#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

// Asks the gateway to send the operator a one-time code.
class GATEWIRE_EXPORT DisposableCodeCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;
};
