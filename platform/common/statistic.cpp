/*
 * Sums cash-box movements in a map of operators, each holding a map of totals by movement kind.
 */
#include <common/statistic.h>

void Statistic::add(const StatisticItem &item, int userId)
{
    // operator[] creates a zero total on first use, so the first item needs no special case.
    StatisticItem &total = m_items[userId][item.type];
    total.type = item.type;
    total.count += item.count;
    total.amount += item.amount;
}

QList<int> Statistic::userIds() const
{
    return m_items.keys();
}

QList<StatisticItem> Statistic::items(int userId) const
{
    // value() inserts nothing: an unknown operator gives an empty list.
    return m_items.value(userId).values();
}

StatisticItem Statistic::item(int userId, int type) const
{
    StatisticItem empty;
    empty.type = type;
    return m_items.value(userId).value(type, empty);
}

bool Statistic::isEmpty() const
{
    return m_items.isEmpty();
}
