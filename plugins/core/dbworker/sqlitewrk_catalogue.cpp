// The provider catalogue written from the gateway's replies. Each update
// replaces its rows in one transaction on "static": when anything fails, the
// old rows stay whole. Every successful change empties the provider cache,
// so that no provider is handed out with an old flag, commission or rate.
#include "cataloguesql.h"
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"

#include <common/userinfo.h>

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <initializer_list>

using CatalogueSql::text;

namespace {

// One prepared insert, run once per row; stops taking rows after a failure.
class RowInserter
{
public:
    // A statement that cannot be prepared is not reported here. It leaves m_ok false, so insert()
    // does nothing and ok() tells the owner after the walk, even when the walk had no rows to
    // offer.
    RowInserter(const QSqlDatabase &db, const QString &statement)
        : m_query(db)
        , m_statement(statement)
    {
        m_ok = m_query.prepare(statement);
    }

    // Values are bound by position from 0, so their number and order must match the question marks
    // of the statement. The false result lets a walk leave its loops early.
    bool insert(std::initializer_list<QVariant> values)
    {
        // The flag never recovers. Since no further exec() runs after a failure, lastError() still
        // holds the error of the row that failed when failure() builds its message.
        if (!m_ok)
            return false;
        int index = 0;
        for (const QVariant &value : values)
            m_query.bindValue(index++, value);
        m_ok = m_query.exec();
        return m_ok;
    }

    bool ok() const { return m_ok; }

    // The prefix, the driver's error in double quotes, and the statement.
    QString failure(const QString &prefix) const
    {
        // All three texts go into a single arg() call, which replaces them in one pass. With
        // chained calls, a percent sign and digit inside the driver's error could be taken for a
        // placeholder.
        return QStringLiteral("%1\"%2\"\n%3").arg(prefix, m_query.lastError().text(), m_statement);
    }

private:
    QSqlQuery m_query;
    QString m_statement;
    bool m_ok = false;
};

// A table's rows: its insert, the prefix of its failure message and the walk
// that feeds the rows in list order.
struct InsertStep
{
    // Ends in a space, because failure() puts the opening quote of the error directly after it.
    QString prefix;
    QString statement;
    // The walks below capture the caller's lists by reference, so a step has to run before the
    // function that built it returns.
    std::function<void(RowInserter &)> rows;
};

// Runs the steps in order; the first failure is logged and ends the run.
bool insertAll(const QSqlDatabase &db, const char *signature, const QList<InsertStep> &steps)
{
    for (const InsertStep &step : steps) {
        // The inserter lives for one pass of the loop, so its prepared statement is gone before
        // the next step starts and before the caller commits or rolls back.
        RowInserter inserter(db, step.statement);
        step.rows(inserter);
        // A walk returns nothing, so its outcome is read from the inserter. This also catches a
        // failed prepare.
        if (!inserter.ok()) {
            sqlLog.error(signature, inserter.failure(step.prefix));
            return false;
        }
    }
    return true;
}

// After false there is no transaction to end and the error is already logged, so callers simply
// return. After true, every path must reach either a rollback or endCatalogueUpdate().
bool beginTransaction(QSqlDatabase &db, const char *signature)
{
    if (db.transaction())
        return true;
    sqlLog.error(signature, QStringLiteral("Error begin transaction: \"%1\"").arg(db.lastError().text()));
    return false;
}

// SQLite can refuse a commit, for instance while another connection holds a lock, and leave the
// transaction open. The rollback closes it, as the next begin on this connection would otherwise
// fail. The error is logged first, before the rollback can replace it.
bool commitTransaction(QSqlDatabase &db, const char *signature)
{
    if (db.commit())
        return true;
    sqlLog.error(signature, QStringLiteral("Error commit transaction: \"%1\"").arg(db.lastError().text()));
    db.rollback();
    return false;
}

// Each distinct value once, in list order.
QVariantList distinct(const QStringList &values)
{
    // The comparison is case-sensitive and made on the plain string, before text() converts it:
    // "A", "a", "A" gives "A", "a".
    QVariantList result;
    QSet<QString> seen;
    for (const QString &value : values) {
        if (seen.contains(value))
            continue;
        seen.insert(value);
        result.append(text(value));
    }
    return result;
}

// The operator's use counts by lower-cased provider id. A failed read
// leaves the map empty: the counts then start again at 0.
QHash<QString, int> readPriorities(const QSqlDatabase &db, qint32 userId)
{
    QHash<QString, int> priorities;
    QSqlQuery query(db);
    // The rows are read once from first to last, so Qt need not keep those already passed.
    query.setForwardOnly(true);
    if (!execPrepared(query, QStringLiteral("SELECT providerId, priority FROM prvUser WHERE userId=?"), {userId}))
        return priorities;
    // If two stored ids differ only in case, they share one key and the count read last wins.
    while (query.next())
        priorities.insert(query.value(0).toString().toLower(), query.value(1).toInt());
    return priorities;
}

} // namespace

// Ends the transaction that the caller opened with beginTransaction(). With written false it rolls
// back without a message, so whatever the caller wants in the log must be logged before the call.
bool SQLiteWrk::endCatalogueUpdate(QSqlDatabase &db, const char *signature, bool written)
{
    if (!written) {
        db.rollback();
        return false;
    }
    if (!commitTransaction(db, signature))
        return false;
    // Reached only after a good commit. After a rollback the old rows are still in force, so
    // cached providers still match them and can stay.
    m_providerCache.clear();
    return true;
}

// Two scopes meet here. The provider tables are cleared only for the listed ids, while prvUser is
// cleared for the whole operator. A provider missing from the list therefore keeps its fields and
// groups but loses its link to this operator, and other operators' links are untouched.
bool SQLiteWrk::updateProvider(ProviderList &providers, qint32 userId)
{
    const char *signature = Q_FUNC_INFO;
    // -1 stands for the active operator, here and in the commission and rate updates.
    if (userId == -1)
        userId = m_activeUserId;

    // The false argument keeps Qt from opening a closed connection. In that case
    // beginTransaction() fails and the update stops before any row is touched.
    QSqlDatabase db = QSqlDatabase::database(m_staticConnection, false);
    if (!beginTransaction(db, signature))
        return false;

    // Must be read before prvUser is cleared below. Read later, the map would be empty and every
    // provider's count would fall back to 0.
    const QHash<QString, int> priorities = readPriorities(db, userId);

    QStringList listedIds;
    listedIds.reserve(providers.size());
    for (const Provider &provider : providers)
        listedIds.append(provider.providerId);
    const QVariantList ids = distinct(listedIds);

    // Every delete runs, so that each failure is in the log.
    const auto deleteListed = [&](const QString &statement, const QString &prefix) {
        CatalogueSql::Failure failure;
        if (CatalogueSql::execInChunks(db, statement, ids, failure))
            return true;
        sqlLog.error(signature, QStringLiteral("%1\"%2\"\n%3").arg(prefix, failure.error, failure.statement));
        return false;
    };
    bool deleted = deleteListed(QStringLiteral("DELETE FROM prvGrp WHERE providerId IN (%1)"),
                                QStringLiteral("Error delete provider groups: "));
    // The call stands to the left of && on purpose: with deleted first, an earlier failure would
    // short-circuit and skip this delete. The same holds for the deletes that follow.
    deleted = deleteListed(QStringLiteral("DELETE FROM payFieldVariant WHERE providerId IN (%1)"),
                           QStringLiteral("Error delete field variant: "))
              && deleted;
    deleted = deleteListed(QStringLiteral("DELETE FROM payField WHERE providerId IN (%1)"),
                           QStringLiteral("Error delete field: "))
              && deleted;
    deleted = deleteListed(QStringLiteral("DELETE FROM provider WHERE providerId IN (%1)"),
                           QStringLiteral("Error delete provider: "))
              && deleted;
    {
        // The block destroys the query before the inserts start.
        QSqlQuery query(db);
        // Matches on the operator alone, not on the listed ids, so links to providers that are no
        // longer listed go as well.
        if (!execPrepared(query, QStringLiteral("DELETE FROM prvUser WHERE userId=?"), {userId})) {
            sqlLog.error(signature, QStringLiteral("Error delete providerUser: \"%1\"\n%2")
                                        .arg(query.lastError().text(), QString::number(userId)));
            deleted = false;
        }
    }
    deleted = deleteListed(QStringLiteral("DELETE FROM providerPaySchemas WHERE providerId IN (%1)"),
                           QStringLiteral("Error delete providerPaySchemas: "))
              && deleted;
    deleted = deleteListed(QStringLiteral("DELETE FROM providerTags WHERE providerId IN (%1)"),
                           QStringLiteral("Error delete providerTags: "))
              && deleted;
    // The steps run in this order and the first failure ends them, so a later table gets rows only
    // when the earlier ones are complete.
    const QList<InsertStep> steps = {
        {QStringLiteral("Error insert provider: "),
         QStringLiteral("INSERT INTO provider (providerId, name, currencyId, minAmount, maxAmount) "
                        "VALUES (?, ?, ?, ?, ?)"),
         [&](RowInserter &rows) {
             for (const Provider &provider : providers) {
                 if (!rows.insert({text(provider.providerId), text(provider.name), provider.currencyId,
                                   provider.minAmount, provider.maxAmount}))
                     return;
             }
         }},
        {QStringLiteral("Error insert field: "),
         QStringLiteral("INSERT INTO payField (pfId, providerId, caption, required, tabOrder, [default], regexp, "
                        "[type], minLength, maxLength, [format]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         [&](RowInserter &rows) {
             for (const Provider &provider : providers) {
                 for (const Field &field : provider.fields) {
                     // Eleven values for eleven columns, in the same order; field.name is stored
                     // as pfId. The brackets in the statement let SQLite accept default, a
                     // keyword, as a column name.
                     if (!rows.insert({text(field.name), text(provider.providerId), text(field.caption),
                                       field.required ? 1 : 0, field.tabOrder, text(field.defaultValue),
                                       text(field.regexp), text(field.type), field.minLength, field.maxLength,
                                       text(field.format)}))
                         return;
                 }
             }
         }},
        {QStringLiteral("Error insert field variant: "),
         QStringLiteral("INSERT INTO payFieldVariant (pfId, providerId, [key], [value]) VALUES (?, ?, ?, ?)"),
         [&](RowInserter &rows) {
             for (const Provider &provider : providers) {
                 for (const Field &field : provider.fields) {
                     for (const Attribute &variant : field.variants) {
                         // The pair of field name and provider id is the same one written to
                         // payField, which ties a variant to its field. The return leaves all
                         // three loops at once, where a break would leave only the innermost.
                         if (!rows.insert({text(field.name), text(provider.providerId), text(variant.name),
                                           text(variant.value)}))
                             return;
                     }
                 }
             }
         }},
        {QStringLiteral("Error insert groups: "),
         QStringLiteral("INSERT INTO prvGrp (providerId, groupId) VALUES (?, ?)"),
         [&](RowInserter &rows) {
             for (const Provider &provider : providers) {
                 for (const Group &group : provider.groups) {
                     if (!rows.insert({text(provider.providerId), group.groupId}))
                         return;
                 }
             }
         }},
        {QStringLiteral("Error insert prvUser: "),
         QStringLiteral("INSERT INTO prvUser (userId, providerId, active, priority) VALUES (?, ?, 1, ?)"),
         [&](RowInserter &rows) {
             for (const Provider &provider : providers) {
                 // The lookup uses the lower-cased id, like the keys of the map. A stored "AbC"
                 // with count 7 gives 7 to a listed "ABC", and an id not found starts at 0. The
                 // statement sets active to 1, so providers switched off earlier by the disable
                 // methods are on again until those run anew.
                 if (!rows.insert({userId, text(provider.providerId),
                                   priorities.value(provider.providerId.toLower(), 0)}))
                     return;
             }
         }},
        {QStringLiteral("Error insert providerTags: "),
         QStringLiteral("INSERT INTO providerTags (providerId, paySchema, flag) VALUES (?, ?, ?)"),
         [&](RowInserter &rows) {
             for (const Provider &provider : providers) {
                 for (const ProviderTag &tag : provider.tags) {
                     if (!rows.insert({text(provider.providerId), text(tag.paySchema), text(tag.flag)}))
                         return;
                 }
             }
         }},
        {QStringLiteral("Error insert providerPaySchemas: "),
         QStringLiteral("INSERT INTO providerPaySchemas (providerId, paySchema, tabOrder) VALUES (?, ?, ?)"),
         [&](RowInserter &rows) {
             for (const Provider &provider : providers) {
                 // The index is stored as tabOrder because table rows have no order of their own:
                 // the list "x", "y" becomes x with 0 and y with 1.
                 for (int position = 0; position < provider.paySchemas.size(); ++position) {
                     if (!rows.insert({text(provider.providerId), text(provider.paySchemas.at(position)),
                                       position}))
                         return;
                 }
             }
         }},
    };
    // No row is inserted after a failed delete.
    return endCatalogueUpdate(db, signature, deleted && insertAll(db, signature, steps));
}

bool SQLiteWrk::updateGroup(GroupList &groups)
{
    if (groups.isEmpty())
        return true;
    const char *signature = Q_FUNC_INFO;

    // Group ids are integers, so the repeats are dropped here rather than by distinct(), which
    // takes strings.
    QVariantList ids;
    QSet<int> seen;
    for (const Group &group : groups) {
        if (seen.contains(group.groupId))
            continue;
        seen.insert(group.groupId);
        ids.append(group.groupId);
    }

    QSqlDatabase db = QSqlDatabase::database(m_staticConnection, false);
    if (!beginTransaction(db, signature))
        return false;

    // A group outside the list also loses its link to a listed parent. The
    // deletes and the links' insert fail without a message of their own.
    CatalogueSql::Failure failure;
    bool deleted =
        CatalogueSql::execInChunks(db, QStringLiteral("DELETE FROM providerGroup WHERE groupId IN (%1)"), ids, failure);
    deleted = CatalogueSql::execInChunks(db, QStringLiteral("DELETE FROM grouprel WHERE groupId IN (%1)"), ids, failure)
              && deleted;
    // With group 5 listed and links 5 to 1 and 9 to 5 stored, the delete before this one removes
    // the first link and this one the second.
    deleted = CatalogueSql::execInChunks(db, QStringLiteral("DELETE FROM grouprel WHERE parentGroupId IN (%1)"), ids,
                                         failure)
              && deleted;
    const InsertStep groupRows{QStringLiteral("Error insert groups: "),
                              QStringLiteral("INSERT INTO providerGroup (groupId, name) VALUES (?, ?)"),
                              [&](RowInserter &rows) {
                                  for (const Group &item : groups) {
                                      if (!rows.insert({item.groupId, text(item.name)}))
                                          return;
                                  }
                              }};
    bool written = deleted && insertAll(db, signature, {groupRows});
    if (written) {
        // Links are written after all the group rows. The inserter is local to this block, so it
        // is gone before the transaction ends.
        RowInserter relation(db, QStringLiteral("INSERT INTO grouprel (groupId, parentGroupId) VALUES (?, ?)"));
        for (const Group &item : groups) {
            // Each parent makes one row: group 5 with parents 1 and 2 gives (5, 1) and (5, 2), and
            // a group without parents gives none.
            for (const int parent : item.parents) {
                // The break leaves only the parents' loop. The outer loop goes on, but the
                // inserter refuses every further row and ok() stays false, so the whole update is
                // rolled back.
                if (!relation.insert({item.groupId, parent}))
                    break;
            }
        }
        written = relation.ok();
    }
    return endCatalogueUpdate(db, signature, written);
}

bool SQLiteWrk::updateLogos(const LogoList &logos)
{
    if (logos.isEmpty())
        return true;
    const char *signature = Q_FUNC_INFO;

    QStringList itemIds;
    itemIds.reserve(logos.size());
    for (const Logo &logo : logos)
        itemIds.append(logo.itemId);

    QSqlDatabase db = QSqlDatabase::database(m_staticConnection, false);
    if (!beginTransaction(db, signature))
        return false;

    // An item id loses every logo it had, a provider's and a group's alike.
    CatalogueSql::Failure failure;
    // All deletes are done before the first insert. A provider's and a group's logo that share an
    // item id in one list are therefore both stored, since neither insert removes the other.
    if (!CatalogueSql::execInChunks(db, QStringLiteral("DELETE FROM logos WHERE itemId IN (%1)"), distinct(itemIds),
                                    failure)) {
        sqlLog.error(signature,
                     QStringLiteral("Error delete logos: \"%1\"\n%2").arg(failure.error, failure.statement));
        db.rollback();
        return false;
    }
    const InsertStep logoRows{
        QStringLiteral("Error insert logos: "),
        QStringLiteral("INSERT INTO logos (itemId, isProvider, url, hash) VALUES (?, ?, ?, ?)"),
        [&](RowInserter &rows) {
            for (const Logo &logo : logos) {
                if (!rows.insert({text(logo.itemId), logo.isProvider ? 1 : 0, text(logo.url), text(logo.hash)}))
                    return;
            }
        }};
    return endCatalogueUpdate(db, signature, insertAll(db, signature, {logoRows}));
}

// Replaces the operator's whole set, not just the listed providers: a provider absent from a
// non-empty list ends up without a commission.
bool SQLiteWrk::updateCommission(CommissionList &commissions, qint32 userId)
{
    // An empty reply keeps the commissions the operator has.
    if (commissions.isEmpty())
        return true;
    const char *signature = Q_FUNC_INFO;
    if (userId == -1)
        userId = m_activeUserId;

    QSqlDatabase db = QSqlDatabase::database(m_staticConnection, false);
    if (!beginTransaction(db, signature))
        return false;

    QSqlQuery clear(db);
    if (!execPrepared(clear, QStringLiteral("DELETE FROM commission WHERE userId=?"), {userId})) {
        db.rollback();
        return false;
    }

    const InsertStep commissionRows{
        QStringLiteral("Error insert commission: "),
        QStringLiteral("INSERT INTO commission (providerId, userId, [min], percent, fix) VALUES (?, ?, ?, ?, ?)"),
        [&](RowInserter &rows) {
            for (const Commission &commission : commissions) {
                // The operator's id comes from the argument, not from the record.
                // disableNoCommissionProviders() later matches on this column.
                if (!rows.insert(
                        {text(commission.providerId), userId, commission.min, commission.percent, commission.fix}))
                    return;
            }
        }};
    return endCatalogueUpdate(db, signature, insertAll(db, signature, {commissionRows}));
}

bool SQLiteWrk::updateRates(RateList &rates, qint32 userId)
{
    const char *signature = Q_FUNC_INFO;
    if (userId == -1)
        userId = m_activeUserId;

    QSqlDatabase db = QSqlDatabase::database(m_staticConnection, false);
    if (!beginTransaction(db, signature))
        return false;

    // Unlike commissions, an empty reply leaves the operator without rates.
    QSqlQuery clear(db);
    if (!execPrepared(clear, QStringLiteral("DELETE FROM rates WHERE userId=?"), {userId})) {
        sqlLog.error(signature,
                     QStringLiteral("Error delete rates from active user: \"%1\"").arg(clear.lastError().text()));
        db.rollback();
        return false;
    }

    const InsertStep rateRows{
        QStringLiteral("Error insert rates: "),
        QStringLiteral("INSERT INTO rates (providerId, provCurr, provRate, dealerCurr, dealerRate, "
                       "userId, currForSend) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        [&](RowInserter &rows) {
            for (const Rate &rate : rates) {
                // The operator's id is the sixth value, between dealerRate and currForSend.
                // Binding goes by position, so a changed column order in the statement must be
                // repeated here.
                if (!rows.insert({text(rate.providerId), rate.provCurr, rate.provRate, rate.dealerCurr,
                                  rate.dealerRate, userId, rate.currForSend}))
                    return;
            }
        }};
    return endCatalogueUpdate(db, signature, insertAll(db, signature, {rateRows}));
}

// Only switches providers off; updateProvider() is what writes active as 1. A single UPDATE is
// atomic in SQLite, so no explicit transaction is opened.
bool SQLiteWrk::disableNoCommissionProviders()
{
    QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
    // The subquery is checked for each of the operator's rows. With links to A and B and a
    // commission for A only, B is switched off; with no commissions at all, every provider is.
    const QString statement =
        QStringLiteral("UPDATE prvUser SET active=0 WHERE userId=? AND NOT EXISTS (SELECT 1 FROM commission "
                       "WHERE commission.providerId=prvUser.providerId AND commission.userId=prvUser.userId)");
    if (!execPrepared(query, statement, {m_activeUserId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error disableNoCommissionProviders: error in query: %1")
                                      .arg(query.lastError().text()));
        return false;
    }
    m_providerCache.clear();
    return true;
}

// Works through an inner join, so a provider without any rate row is never matched and keeps its
// flag. With several rates, one unfit row is enough to switch the provider off.
bool SQLiteWrk::disableNoRateProviders(bool strict)
{
    // Only the active operator's rows: the rates and the currency that
    // decide belong to that operator alone.
    const qint32 userId = m_activeUserId;
    UserInfo user;
    // Looked up in both modes, but the result matters only when strict is set.
    const bool known = getUserInfo(userId, user);
    if (strict && !known) {
        // Without the operator's currency every provider would look unfit.
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error update prvUser: not found user '%1'").arg(userId));
        return false;
    }

    // Example: provider currency 1, a rate with currForSend 1 and dealerCurr 2, operator currency
    // 3. The strict test matches because 2 differs from 3; the other test matches because 1
    // differs from 2. With an operator currency of 2, the strict test would let the provider stay.
    const QString unfit = strict ? QStringLiteral("(provider.currencyId<>rates.currForSend OR rates.dealerCurr<>?)")
                                 : QStringLiteral("provider.currencyId<>rates.dealerCurr");
    const QString statement =
        QStringLiteral("UPDATE prvUser SET active=0 WHERE userId=? AND providerId IN (SELECT provider.providerId "
                       "FROM provider JOIN rates ON rates.providerId=provider.providerId "
                       "WHERE rates.userId=? AND %1)")
            .arg(unfit);
    // Follows the question marks in the finished statement: the operator for prvUser, the operator
    // for rates, then the currency, whose mark exists only in the strict condition. Adding it in
    // the other mode would give more values than marks.
    QVariantList values{userId, userId};
    if (strict)
        values.append(user.currencyId);
    QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
    if (!execPrepared(query, statement, values)) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error update prvUser: \"%1\"\n%2").arg(query.lastError().text(), statement));
        return false;
    }
    // endCatalogueUpdate() is not used here, so the cache has to be emptied directly, or providers
    // just switched off could still be handed out as active.
    m_providerCache.clear();
    return true;
}
