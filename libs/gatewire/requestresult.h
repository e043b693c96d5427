#pragma once

#include <gatewire/gatewire_global.h>

#include <common/requestresultcode.h>

#include <QDomNode>
#include <QString>

// The outcome of a gateway request as a whole: the reply's "result" element.
class GATEWIRE_EXPORT RequestResult
{
public:
    RequestResult();

    // Fills the fields from a "result" element. False when the node is not
    // one, or lacks "code" or "fatal"; what was read stays.
    bool initFromNode(QDomNode node);
    // Reads the "result" element of a whole reply text; false (fields kept)
    // when the text has no "response" root or no such child.
    bool initFromReply(QString reply);
    QString print(QString prefix);

    QString description;
    RequestResultCode::CodeId code;
    bool fatal;
};
