/*
 * Holds the totals and the id ranges of one period as a plain record; numbers start at 0 and dates
 * start invalid.
 */
#pragma once

#include <common/common_global.h>
#include <common/statistic.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// The summary of a cash-box period closed by an encashment.
class COMMON_EXPORT Encashment
{
public:
    Statistic statistic;
    double otherUsersAmount = 0;
    double amount = 0;
    double commission = 0;
    int ecId = 0;
    QDateTime startDate;
    QDateTime postDate;
    QString inspector;
    int userId = 0;
    qint64 startCBop = 0;
    qint64 endCBop = 0;
    qint64 minPtId = 0;
    qint64 maxPtId = 0;
    int minCashInId = 0;
    int maxCashInId = 0;
    qint64 serverEcId = 0;
};

// Lets a QVariant carry the record; registerCommonMetaTypes adds its name for lookups by text.
Q_DECLARE_METATYPE(Encashment)
