#pragma once

#include <gatewire/gatewire_global.h>

#include <QDomNode>
#include <QString>

// One person found by the gateway.
class GATEWIRE_EXPORT PersonInfo
{
public:
    // Takes the six attributes of an element (absent ones read as empty);
    // leaves the fields alone when the node is no element.
    void parseXML(const QDomNode& node);

    QString id;
    QString firstname;
    QString middlename;
    QString lastname;
    QString phone;
    QString idenlevel;
};
