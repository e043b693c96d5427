#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>
#include <gatewire/personinfo.h>

#include <QDomNodeList>
#include <QList>

// The persons the gateway found for a phone number.
class GATEWIRE_EXPORT FindPersonResult : public AbstractResponseResult
{
public:
    // Never fails: an element of another name leaves the list empty, and the
    // reader judges the reply by its request result and the list.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    // One person per node, whatever the node (a comment gives an empty one).
    void parsePersonList(const QDomNodeList& nodes);

    QList<PersonInfo> persons;
};
