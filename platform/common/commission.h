#pragma once

#include <common/common_global.h>

#include <QList>
#include <QMetaType>
#include <QString>

// The commission rule of a provider, in the dealer currency: percent of the
// amount, not less than min, plus fix.
class COMMON_EXPORT Commission
{
public:
    QString providerId;
    double min = 0;
    double percent = 0;
    double fix = 0;
};

typedef QList<Commission> CommissionList;

Q_DECLARE_METATYPE(Commission)
