/*
 * A command with no fields of its own: its element and sign text never vary.
 */
#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

// The point's initialisation data.
class GATEWIRE_EXPORT InitCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;
};
