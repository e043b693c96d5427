/*
 * A command without fields of its own, so each request has the same content.
 */
#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

// The gateway's nodes.
class GATEWIRE_EXPORT NodesCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;
};
