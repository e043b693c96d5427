#pragma once

#include <common/common_global.h>

#include <QList>
#include <QMetaType>
#include <QString>

// The payments of one provider in a report.
class COMMON_EXPORT ReportProviderItem
{
public:
    QString providerId;
    QString providerName;
    int count = 0;
    double amount = 0;
    double commission = 0;
    // Rows whose amount or commission could not be read: left out of count
    // and the sums, which are then incomplete.
    int unread = 0;
};

typedef QList<ReportProviderItem> ReportProviderItemList;

Q_DECLARE_METATYPE(ReportProviderItem)
Q_DECLARE_METATYPE(ReportProviderItemList)
