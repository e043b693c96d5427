#pragma once

#include <common/commission.h>
#include <common/group.h>
#include <common/provider.h>
#include <common/providertag.h>
#include <common/rate.h>

#include <QString>

class QSqlQuery;

// Catalogue rows made into the common types, the same for one provider read
// on its own and for the whole list read table by table. Each reads the
// columns of the current row from the first one on, in the order its
// comment gives.
namespace CatalogueRows {

// providerId, name, currencyId, minAmount, maxAmount, prvUser.active, prvUser.priority
Provider provider(const QSqlQuery &query);
// pfId, providerId, caption, required, tabOrder, default, regexp, type,
// minLength, maxLength, format
Field field(const QSqlQuery &query);
// pfId, providerId, key, value: added to the provider's field of that name
// (letter case ignored); a variant of no field is dropped.
void addVariant(Provider &provider, const QSqlQuery &query);
// paySchema, flag
ProviderTag tag(const QSqlQuery &query);
// groupId, name, parentGroupId: the group appended, or only its parent when
// the group is listed already; parent 0 stands for none.
void mergeGroup(GroupList &groups, const QSqlQuery &query);
void mergeGroup(GroupList &groups, int groupId, const QString &name, int parent);
// provCurr, provRate, dealerCurr, dealerRate, currForSend
Rate rate(const QString &providerId, const QSqlQuery &query);
// The rate of a provider the rates table does not list: it is paid in the
// operator's own currency.
Rate rateInCurrency(const QString &providerId, int currencyId);
// providerId, min, percent, fix
Commission commission(const QSqlQuery &query);

} // namespace CatalogueRows
