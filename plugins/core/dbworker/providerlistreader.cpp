/*
 * Builds an operator's providers in memory, in steps that depend on each other. The operator's
 * currency and the provider rows come first and settle which providers are made; then one
 * statement per table fills them in through forEachRow(), and a last pass supplies missing rates
 * and drops active providers without a commission. The result stays in m_providers, where
 * provider() looks it up until the next read(). A failure at any step empties it, so half-filled
 * providers are never handed out.
 */
#include "providerlistreader.h"

#include "cataloguerows.h"
#include "sqlexec.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

ProviderListReader::ProviderListReader(const QSqlDatabase &catalogue, const QSqlDatabase &users)
    : m_catalogue(catalogue)
    , m_users(users)
{
}

bool ProviderListReader::read(qint32 userId)
{
    // Another operator's providers from an earlier call must not remain.
    m_providers.clear();
    int currencyId = 0;
    if (!readOperatorCurrency(userId, currencyId) || !readProviders(userId)) {
        m_providers.clear();
        return false;
    }

    // Rows come in the order getProvider reads them for one provider; where
    // it takes the first row of several, so does the first row here.
    QSet<QString> withRate;
    // These two sets make the first row count: of two rate rows for one provider, with rowid 3 and
    // 8, row 3 is stored and row 8 finds the id already present. They also tell the last pass what
    // was missing.
    QSet<QString> withCommission;
    // The chain stops at the first statement that fails. The number after the bound values is the
    // position, from 0, of providerId in that SELECT; it must change along with the column list.
    // The fields are read before their variants, so addVariant() is given a provider that already
    // has its fields.
    const bool read =
        forEachRow(QStringLiteral("SELECT paySchema, providerId FROM providerPaySchemas "
                                  "ORDER BY providerId, tabOrder, rowid"),
                   {}, 1, [](Provider &provider, const QSqlQuery &query) {
                       provider.paySchemas.append(query.value(0).toString());
                   })
        && forEachRow(QStringLiteral("SELECT providerGroup.groupId, providerGroup.name, "
                                     "coalesce(grouprel.parentGroupId, 0), prvGrp.providerId FROM providerGroup "
                                     "JOIN prvGrp ON prvGrp.groupId=providerGroup.groupId "
                                     "LEFT JOIN grouprel ON grouprel.groupId=providerGroup.groupId "
                                     "ORDER BY prvGrp.providerId, providerGroup.groupId, prvGrp.rowid, "
                                     "providerGroup.rowid, grouprel.rowid"),
                      {}, 3, [](Provider &provider, const QSqlQuery &query) {
                          CatalogueRows::mergeGroup(provider.groups, query);
                      })
        && forEachRow(QStringLiteral("SELECT paySchema, flag, providerId FROM providerTags ORDER BY rowid"), {}, 2,
                      [](Provider &provider, const QSqlQuery &query) {
                          provider.tags.append(CatalogueRows::tag(query));
                      })
        && forEachRow(QStringLiteral("SELECT provCurr, provRate, dealerCurr, dealerRate, currForSend, providerId "
                                     "FROM rates WHERE userId=? ORDER BY rowid"),
                      {userId}, 5, [&withRate](Provider &provider, const QSqlQuery &query) {
                          if (!withRate.contains(provider.providerId)) {
                              withRate.insert(provider.providerId);
                              provider.rate = CatalogueRows::rate(provider.providerId, query);
                          }
                      })
        && forEachRow(QStringLiteral("SELECT providerId, [min], percent, fix FROM commission WHERE userId=? "
                                     "ORDER BY rowid"),
                      {userId}, 0, [&withCommission](Provider &provider, const QSqlQuery &query) {
                          // A provider the operator may not use carries no commission.
                          if (provider.active && !withCommission.contains(provider.providerId)) {
                              withCommission.insert(provider.providerId);
                              provider.commission = CatalogueRows::commission(query);
                          }
                      })
        && forEachRow(QStringLiteral("SELECT pfId, providerId, caption, required, tabOrder, [default], regexp, "
                                     "[type], minLength, maxLength, [format] FROM payField ORDER BY rowid"),
                      {}, 1, [](Provider &provider, const QSqlQuery &query) {
                          provider.appendField(CatalogueRows::field(query));
                      })
        && forEachRow(QStringLiteral("SELECT pfId, providerId, [key], [value] FROM payFieldVariant ORDER BY rowid"),
                      {}, 1, [](Provider &provider, const QSqlQuery &query) {
                          CatalogueRows::addVariant(provider, query);
                      });
    if (!read) {
        m_providers.clear();
        return false;
    }

    // Rows without a match left no trace above, so gaps are closed here. An inactive provider
    // without a commission stays in the list; an active one is removed, and provider() then
    // answers null for it. erase() answers the next position, hence the step forward in the other
    // branch alone.
    for (auto it = m_providers.begin(); it != m_providers.end();) {
        // Without a rate row for this operator, the rate is made from the operator's own currency.
        if (!withRate.contains(it.key()))
            it->rate = CatalogueRows::rateInCurrency(it.key(), currencyId);
        // getProvider logs the missing commission.
        if (it->active && !withCommission.contains(it.key()))
            it = m_providers.erase(it);
        else
            ++it;
    }
    return true;
}

// The pointer leads into m_providers: it belongs to this reader and is no longer valid after the
// next read().
const Provider *ProviderListReader::provider(const QString &providerId) const
{
    const auto found = m_providers.constFind(providerId);
    return found == m_providers.constEnd() ? nullptr : &found.value();
}

bool ProviderListReader::readOperatorCurrency(qint32 userId, int &currencyId)
{
    // The operators are on the other connection, so the currency cannot be joined into the
    // catalogue's statements. currencyId is set on success alone.
    QSqlQuery query(m_users);
    if (!execPrepared(query, QStringLiteral("SELECT currencyId FROM users WHERE userId=?"), {userId})
        || !query.next())
        return false;
    currencyId = query.value(0).toInt();
    return true;
}

bool ProviderListReader::readProviders(qint32 userId)
{
    QSqlQuery query(m_catalogue);
    // Set before the query runs: the rows are walked once, so the results need not be kept for
    // going back.
    query.setForwardOnly(true);
    const QString statement = QStringLiteral(
        "SELECT provider.providerId, provider.name, provider.currencyId, provider.minAmount, provider.maxAmount, "
        "prvUser.active, prvUser.priority FROM provider JOIN prvUser ON prvUser.providerId=provider.providerId "
        "WHERE prvUser.userId=?");
    if (!execPrepared(query, statement, {userId}))
        return false;
    // Which of several rows getProvider would take is the database's choice.
    QSet<QString> ambiguous;
    while (query.next()) {
        const Provider provider = CatalogueRows::provider(query);
        if (ambiguous.contains(provider.providerId))
            continue;
        if (m_providers.contains(provider.providerId)) {
            m_providers.remove(provider.providerId);
            ambiguous.insert(provider.providerId);
            continue;
        }
        m_providers.insert(provider.providerId, provider);
    }
    return true;
}

// Most statements read a table for the whole catalogue, so rows of providers not being made are
// passed over. onRow works on the provider inside m_providers and must not add or remove entries
// there, which could leave its reference dangling.
bool ProviderListReader::forEachRow(const QString &statement, const QVariantList &values, int idColumn,
                                    const RowHandler &onRow)
{
    QSqlQuery query(m_catalogue);
    query.setForwardOnly(true);
    if (!execPrepared(query, statement, values))
        return false;
    while (query.next()) {
        const auto found = m_providers.find(query.value(idColumn).toString());
        if (found != m_providers.end())
            onRow(found.value(), query);
    }
    // A table without a matching row is no failure: its part of the provider stays at the default.
    return true;
}
