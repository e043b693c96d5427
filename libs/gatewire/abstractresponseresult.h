#pragma once

#include <gatewire/gatewire_global.h>

#include <QDomNode>
#include <QString>

// The data part of one gateway reply: one subclass per kind of command,
// filled from the reply's data element. A Response owns the object it made.
class GATEWIRE_EXPORT AbstractResponseResult
{
public:
    virtual ~AbstractResponseResult();

    // Fills the object from one element of the reply; true when the element
    // was the expected one and complete (each subclass states its rule).
    virtual bool init(const QDomNode& node) = 0;
    // Debug text; every line begins with `prefix`.
    virtual QString print(QString prefix) = 0;
};
