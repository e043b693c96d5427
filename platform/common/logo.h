#pragma once

#include <common/common_global.h>

#include <QList>
#include <QMetaType>
#include <QString>

// The logo of a provider or of a group, as the catalogue lists it.
class COMMON_EXPORT Logo
{
public:
    QString getFields() const;   // debug text

    QString itemId;
    bool isProvider = false;
    QString url;
    QString hash;
};

typedef QList<Logo> LogoList;

Q_DECLARE_METATYPE(Logo)
