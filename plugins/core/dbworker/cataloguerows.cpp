/*
 * Turns the current row of a catalogue query into common types, reading columns by position, so a
 * query's column order must match the indexes used here. Most functions build a fresh value from
 * one row; addVariant and mergeGroup instead fold a row into a provider or list already being
 * filled. Nothing here moves the query on: stepping through rows is left to the caller.
 */
#include "cataloguerows.h"

#include <QSqlQuery>
#include <QVariant>

namespace CatalogueRows {

Provider provider(const QSqlQuery &query)
{
    Provider provider;
    provider.providerId = query.value(0).toString();
    provider.name = query.value(1).toString();
    provider.currencyId = query.value(2).toInt();
    provider.minAmount = query.value(3).toDouble();
    provider.maxAmount = query.value(4).toDouble();
    // Read as a number, so a NULL column gives 0 and the provider is inactive.
    provider.active = query.value(5).toInt() != 0;
    provider.priority = query.value(6).toInt();
    return provider;
}

Field field(const QSqlQuery &query)
{
    Field field;
    field.name = query.value(0).toString();
    // Column 1, the provider's id, is skipped: Field is given no owner here.
    field.caption = query.value(2).toString();
    field.required = query.value(3).toBool();
    field.tabOrder = query.value(4).toInt();
    field.defaultValue = query.value(5).toString();
    field.regexp = query.value(6).toString();
    field.type = query.value(7).toString();
    field.minLength = query.value(8).toInt();
    field.maxLength = query.value(9).toInt();
    field.format = query.value(10).toString();
    return field;
}

// Needs the provider's fields in place beforehand, since the variant is attached by name to the
// first field that matches.
void addVariant(Provider &provider, const QSqlQuery &query)
{
    const QString fieldName = query.value(0).toString();
    for (Field &field : provider.fields) {
        if (field.name.compare(fieldName, Qt::CaseInsensitive) == 0) {
            field.variants.append(Attribute(query.value(2).toString(), query.value(3).toString()));
            return;
        }
    }
}

ProviderTag tag(const QSqlQuery &query)
{
    ProviderTag tag;
    tag.paySchema = query.value(0).toString();
    tag.flag = query.value(1).toString();
    return tag;
}

void mergeGroup(GroupList &groups, const QSqlQuery &query)
{
    mergeGroup(groups, query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt());
}

// Rows repeat a group once per parent. Rows (7, "A", 1), (7, "A", 2) and (7, "A", 2) leave one
// group 7 with parents 1 and 2. The name comes from the first row, and later ones do not change
// it.
void mergeGroup(GroupList &groups, int groupId, const QString &name, int parent)
{
    for (Group &group : groups) {
        if (group.groupId != groupId)
            continue;
        if (parent != 0 && !group.parents.contains(parent))
            group.parents.append(parent);
        return;
    }
    Group group;
    group.groupId = groupId;
    group.name = name;
    if (parent != 0)
        group.parents.append(parent);
    groups.append(group);
}

// The id comes from the caller because the row's columns start at provCurr.
Rate rate(const QString &providerId, const QSqlQuery &query)
{
    Rate rate;
    rate.providerId = providerId;
    rate.provCurr = query.value(0).toInt();
    rate.provRate = query.value(1).toDouble();
    rate.dealerCurr = query.value(2).toInt();
    rate.dealerRate = query.value(3).toDouble();
    rate.currForSend = query.value(4).toInt();
    return rate;
}

// One currency fills all three currency members, while provRate and dealerRate keep the values a
// new Rate starts with.
Rate rateInCurrency(const QString &providerId, int currencyId)
{
    Rate rate;
    rate.providerId = providerId;
    rate.provCurr = currencyId;
    rate.dealerCurr = currencyId;
    rate.currForSend = currencyId;
    return rate;
}

Commission commission(const QSqlQuery &query)
{
    Commission commission;
    commission.providerId = query.value(0).toString();
    commission.min = query.value(1).toDouble();
    commission.percent = query.value(2).toDouble();
    commission.fix = query.value(3).toDouble();
    return commission;
}

} // namespace CatalogueRows
