#pragma once

#include <common/common_global.h>

#include <QMetaType>
#include <QString>

// One line of a payment or cash report: what it counts, how many, how much.
class COMMON_EXPORT ReportItem
{
public:
    QString caption;
    int count = 0;
    double amount = 0;
    double commission = 0;
    // Rows whose amount or commission could not be read: left out of count
    // and the sums, which are then incomplete.
    int unread = 0;
};

Q_DECLARE_METATYPE(ReportItem)
