#pragma once

#include <common/common_global.h>
#include <common/statisticitem.h>

#include <QList>
#include <QMap>

// Cash-box totals of a period by operator and kind of movement.
class COMMON_EXPORT Statistic
{
public:
    // Adds the item to the operator's totals of its kind.
    void add(const StatisticItem &item, int userId);

    QList<int> userIds() const;
    // The operator's totals, one item per kind, ordered by kind.
    QList<StatisticItem> items(int userId) const;
    StatisticItem item(int userId, int type) const;
    bool isEmpty() const;

private:
    QMap<int, QMap<int, StatisticItem>> m_items;
};
