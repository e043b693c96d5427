#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>

#include <common/fieldlist.h>

#include <QDomNodeList>
#include <QString>

// The answer to a client identification: the fields still to be entered,
// or the id of the identified person.
class GATEWIRE_EXPORT IdentificationResult : public AbstractResponseResult
{
public:
    // Never fails: the reader judges the reply by its request result, the
    // missing fields and the person id.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    // One Field per descriptor node that yields a name.
    void parseFields(const QDomNodeList& nodes);

    FieldList missingFields;
    QString personId;
};
