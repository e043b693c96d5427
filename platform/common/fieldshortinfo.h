#pragma once

#include <common/common_global.h>

#include <QList>
#include <QMetaType>
#include <QString>

// A field as it is stored with a payment.
class COMMON_EXPORT FieldShortInfo
{
public:
    QString name;
    QString value;
    QString type;
    QString caption;
};

typedef QList<FieldShortInfo> FieldShortInfoList;

Q_DECLARE_METATYPE(FieldShortInfo)
