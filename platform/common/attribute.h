#pragma once

#include <common/common_global.h>

#include <QList>
#include <QMetaType>
#include <QString>

// A named value the gateway returns for a payment; also an entry of a list
// field (key as name, text as value). Names that begin with "_" are the
// gateway's service values: neither shown on the form nor printed.
class COMMON_EXPORT Attribute
{
public:
    Attribute() = default;
    Attribute(const QString &name, const QString &value);

    QString displayName() const;
    bool needShow() const;
    bool needPrint() const;

    QString name;
    QString value;
};

typedef QList<Attribute> AttributeList;

Q_DECLARE_METATYPE(Attribute)
Q_DECLARE_METATYPE(AttributeList)
