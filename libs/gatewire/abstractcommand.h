#pragma once

#include <gatewire/gatewire_global.h>

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// One gateway command: its element in the request document and its part of
// the signed text (the request appends its GUID to that text).
class GATEWIRE_EXPORT AbstractCommand
{
public:
    // Creates the command's element in doc and returns it unattached.
    virtual QDomElement getXML(QDomDocument& doc) = 0;
    virtual QString getSign() = 0;
    virtual ~AbstractCommand();
};
