#pragma once

#include <operationflow/operationflow_global.h>

#include <common/fieldshortinfo.h>

#include <QVariantMap>

class Payment;

// What a client showed when an identification named him (his names, birth
// date, document, phone, address, the gateway's id of the person ...), as
// every payment made for him keeps it: service fields named
// "identification.<the answer's name>". A payment's service fields are held
// for its logs as long as any road may still write it, after a restart too
// (CustomerValues), so whatever an answer about the payment echoes of him
// stays masked. A payment stored without them (by an earlier release) keeps
// only what its own fields hold of him.
class OPERATIONFLOW_EXPORT IdentifiedClient
{
public:
    // No client identified.
    IdentifiedClient() = default;
    // The client an identification answered with (name to value): every
    // value that reads as text, a date as fields take it ("yyyy-MM-dd"). A
    // list (the names of the fields a caller fixed) is none of his.
    static IdentifiedClient fromAnswer(const QVariantMap& answer);
    // The client a stored payment was made for, from its service fields.
    static IdentifiedClient fromStored(const FieldShortInfoList& serviceFields);

    // The payment carries this client in place of any it carried.
    void carryInto(Payment& payment) const;

private:
    FieldShortInfoList m_fields;
};
