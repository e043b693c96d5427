// The provider catalogue as operators and payments read it. The operations
// reach one another through the database interface, so that each piece of
// a provider comes from the operation that owns it.
#include "cataloguerows.h"
#include "cataloguesql.h"
#include "providerlistreader.h"
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Values of a list as bound values, lower-cased when asked.
QVariantList boundValues(const QStringList &values, bool lowerCase)
{
    // Order is kept and nothing is dropped, so the result pairs one to one with the placeholders
    // built from the same list's size. With lowerCase, {"Cash", "CARD"} becomes "cash", "card".
    QVariantList result;
    result.reserve(values.size());
    for (const QString &value : values)
        result.append(CatalogueSql::text(lowerCase ? value.toLower() : value));
    return result;
}

// A logo of the row (itemId, url, hash).
Logo logoFromRow(const QSqlQuery &query, bool isProvider)
{
    // Columns are read by position, so a caller's SELECT must list itemId, url and hash in that
    // order. The isProvider flag comes from the caller, whose WHERE clause has already fixed it.
    Logo logo;
    logo.itemId = query.value(0).toString();
    logo.isProvider = isProvider;
    logo.url = query.value(1).toString();
    logo.hash = query.value(2).toString();
    return logo;
}

} // namespace

// Builds one provider in steps: user check, main row, the parts owned by other operations, then
// fields and their variants. A failed step returns what has been gathered so far, which is a
// default Provider until the main row is read. Only a run that gets through all of its own steps
// reaches the cache.
Provider SQLiteWrk::getProvider(const QString &providerId, qint32 userId)
{
    // Only -1 stands for the active operator here. getRate and getCommissionById accept any
    // negative number for that.
    if (userId == -1)
        userId = m_activeUserId;
    const bool forActiveUser = userId == m_activeUserId;
    if (forActiveUser) {
        // The cache is keyed by provider id alone, while active, priority, rate and commission
        // differ between operators. It may therefore be read and filled for the active operator
        // only; another operator's call always goes to the database.
        const auto cached = m_providerCache.constFind(providerId);
        if (cached != m_providerCache.constEnd())
            return cached.value();
    }

    Provider provider;

    {
        // Users are reached through a connection of their own, so this check is a separate
        // statement and not a join with the provider. The false argument keeps Qt from opening a
        // connection that is closed; the statement then fails and is logged.
        QSqlQuery user(QSqlDatabase::database(m_usersConnection, false));
        const QString statement = QStringLiteral("SELECT userId FROM users WHERE userId=?");
        if (!execPrepared(user, statement, {userId})) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get provider by id '%1': error in query '%2': %3")
                                          .arg(providerId, statement, driverError(user)));
            return provider;
        }
        if (!user.next()) {
            sqlLog.error(Q_FUNC_INFO,
                         QStringLiteral("Provider '%1' not found: not found user '%2'").arg(providerId).arg(userId));
            return provider;
        }
    }

    const QSqlDatabase db = QSqlDatabase::database(m_staticConnection, false);
    {
        // The join with prvUser makes the row specific to the operator: active and priority come
        // from there. A provider that exists but is not assigned to this user yields no row and is
        // reported as not found.
        QSqlQuery query(db);
        const QString statement = QStringLiteral(
            "SELECT provider.providerId, provider.name, provider.currencyId, provider.minAmount, provider.maxAmount, "
            "prvUser.active, prvUser.priority FROM provider JOIN prvUser ON prvUser.providerId=provider.providerId "
            "WHERE prvUser.userId=? AND provider.providerId=? LIMIT 1");
        if (!execPrepared(query, statement, {userId, providerId})) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find provider '%1': error in query '%2': %3")
                                          .arg(providerId, statement, driverError(query)));
            return provider;
        }
        if (!query.next()) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Provider '%1' not found").arg(providerId));
            return provider;
        }
        // This assignment replaces the whole object, so it has to come before the schemes, groups,
        // tags, rate and fields are filled in below.
        provider = CatalogueRows::provider(query);
    }

    // Each of these operations logs its own failure and returns an empty list, or for the rate an
    // object holding just the provider id. Such a failure does not stop the provider from being
    // built.
    provider.paySchemas = getProviderPaymentSchemas(providerId);
    provider.groups = getGroupsForProvider(providerId);
    provider.tags = getProviderTags(providerId);
    provider.rate = getRate(providerId, userId);
    // A provider the operator may not use carries no commission.
    if (provider.active)
        provider.commission = getCommissionById(providerId, userId);

    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // Ordering by rowid gives the fields a stable order from one read to the next. The
        // brackets quote column names such as default that SQL would otherwise take as keywords.
        const QString statement =
            QStringLiteral("SELECT pfId, providerId, caption, required, tabOrder, [default], regexp, [type], "
                           "minLength, maxLength, [format] FROM payField WHERE providerId=? ORDER BY rowid");
        if (!execPrepared(query, statement, {providerId})) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find fields for provider '%1': error in query '%2': %3")
                                          .arg(providerId, statement, driverError(query)));
            // Leaving here skips the cache insert at the end, so a provider without its fields is
            // not kept and the next call reads it again.
            return provider;
        }
        while (query.next()) {
            // A row counts only if its own provider id equals that of the loaded provider, letter
            // case aside: "AB1" and "ab1" are taken as the same provider.
            if (query.value(1).toString().compare(provider.providerId, Qt::CaseInsensitive) != 0)
                continue;
            provider.appendField(CatalogueRows::field(query));
        }
    }

    {
        // The variants are read after the fields because addVariant is handed the provider with
        // its fields already in place. Swapping the two passes would give it a provider without
        // fields.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        const QString statement = QStringLiteral(
            "SELECT pfId, providerId, [key], [value] FROM payFieldVariant WHERE providerId=? ORDER BY rowid");
        if (!execPrepared(query, statement, {providerId})) {
            sqlLog.error(Q_FUNC_INFO,
                         QStringLiteral("Error find fieldVariant for provider '%1': error in query '%2': %3")
                             .arg(providerId, statement, driverError(query)));
            return provider;
        }
        while (query.next()) {
            if (query.value(1).toString().compare(provider.providerId, Qt::CaseInsensitive) != 0)
                continue;
            CatalogueRows::addVariant(provider, query);
        }
    }

    // Reached only when both the field and the variant statements have run. An entry already in
    // the cache is left as it is.
    if (forActiveUser && !m_providerCache.contains(providerId))
        m_providerCache.insert(providerId, provider);
    return provider;
}

// Returns one entry for each id assigned to the user, in ascending id order, whichever of three
// sources supplies it: the cache, the bulk reader or getProvider.
ProviderList SQLiteWrk::getProviderList(qint32 userId)
{
    if (userId == -1)
        userId = m_activeUserId;

    // All ids are collected first, and the block ends that query before other statements run on
    // the same connection.
    QStringList ids;
    {
        QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
        query.setForwardOnly(true);
        const QString statement = QStringLiteral("SELECT providerId FROM prvUser WHERE userId=? ORDER BY providerId ASC");
        if (!execPrepared(query, statement, {userId})) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get provider list for user '%1': error in query '%2': %3")
                                          .arg(QString::number(userId), statement, driverError(query)));
            // A failed read looks to the caller like a user without providers; only the log tells
            // the two apart.
            return ProviderList();
        }
        while (query.next())
            ids.append(query.value(0).toString());
    }

    // The whole catalogue in a few statements, once a provider is missing
    // from the cache; what the reader leaves out (or all, when it fails) is
    // read provider by provider.
    ProviderListReader reader(QSqlDatabase::database(m_staticConnection, false),
                              QSqlDatabase::database(m_usersConnection, false));
    // Makes the bulk read happen at most once per call, at the first id missing from the cache.
    // When all ids are cached, reader.read is not called at all.
    bool catalogueRead = false;
    const bool forActiveUser = userId == m_activeUserId;
    // Inactive providers too: the callers filter.
    ProviderList providers;
    providers.reserve(ids.size());
    for (const QString &id : ids) {
        // For another operator the iterator is set to the end straight away, so the test below
        // fails and that operator never gets the active operator's cached data.
        const auto cached = forActiveUser ? m_providerCache.constFind(id) : m_providerCache.constEnd();
        if (cached != m_providerCache.constEnd()) {
            providers.append(cached.value());
            continue;
        }
        if (!catalogueRead) {
            reader.read(userId);
            catalogueRead = true;
        }
        // A null pointer means the reader has nothing for this id. Otherwise the provider is
        // copied into the list, and for the active operator into the cache too, so neither depends
        // on the reader, which is destroyed on return.
        if (const Provider *read = reader.provider(id)) {
            providers.append(*read);
            if (forActiveUser)
                m_providerCache.insert(id, *read);
        } else {
            // getProvider does its own caching, so there is no insert here. Whatever it returns is
            // appended, even after a failure: three ids always give three entries.
            providers.append(getProvider(id, userId));
        }
    }
    return providers;
}

// Returns a default Commission both when the statement fails and when there is no row. The log
// separates the cases: a failure is an error, a missing row just an information entry.
Commission SQLiteWrk::getCommissionById(QString providerId, qint32 userId)
{
    if (userId < 0)
        userId = m_activeUserId;

    Commission commission;
    QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
    const QString statement = QStringLiteral(
        "SELECT providerId, [min], percent, fix FROM commission WHERE providerId=? AND userId=? LIMIT 1");
    if (!execPrepared(query, statement, {providerId, userId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get commission for provider '%1': error in query '%2': %3")
                                      .arg(providerId, statement, driverError(query)));
        return commission;
    }
    if (!query.next()) {
        sqlLog.info(Q_FUNC_INFO,
                    QStringLiteral("Not found commission for provider '%1': %2").arg(providerId, statement));
        return commission;
    }
    return CatalogueRows::commission(query);
}

// There are three outcomes: the stored rate of this provider and user, a rate in the user's own
// currency when no row is stored, or an object with just the provider id when a statement fails.
Rate SQLiteWrk::getRate(QString providerId, qint32 userId)
{
    if (userId < 0)
        userId = m_activeUserId;

    Rate rate;
    rate.providerId = providerId;

    {
        QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
        const QString statement = QStringLiteral("SELECT provCurr, provRate, dealerCurr, dealerRate, currForSend "
                                                 "FROM rates WHERE providerId=? AND userId=? LIMIT 1");
        if (!execPrepared(query, statement, {providerId, userId})) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find rate by provider %1: \"%2\"\n%3")
                                          .arg(providerId, driverError(query), statement));
            return rate;
        }
        // Returning here keeps the currency fallback below for the case where the statement ran
        // but found nothing.
        if (query.next())
            return CatalogueRows::rate(providerId, query);
    }

    // No rate: the provider is paid in the operator's own currency.
    QSqlQuery user(QSqlDatabase::database(m_usersConnection, false));
    const QString statement = QStringLiteral("SELECT currencyId FROM users WHERE userId=?");
    if (!execPrepared(user, statement, {userId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find curren cyId for user: error in query %1").arg(statement));
        return rate;
    }
    // A user who is not found gives currency 0; that is not treated as an error and is not logged.
    return CatalogueRows::rateInCurrency(providerId, user.next() ? user.value(0).toInt() : 0);
}

QStringList SQLiteWrk::getProviderPaymentSchemas(const QString &providerId)
{
    // Asked for every payment of today's list at each refresh of the main
    // window.
    QStringList schemes;
    const QString statement =
        QStringLiteral("SELECT paySchema FROM providerPaySchemas WHERE providerId=? ORDER BY tabOrder ASC");
    QString error;
    // The query object is obtained from repeatedQuery and is not deleted here. A null pointer
    // signals failure, with the reason in error, so it must be tested before the rows are read.
    QSqlQuery *query = repeatedQuery(m_staticConnection, statement, {providerId}, error);
    if (!query) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find paySchemas for provider '%1': error in query %2: %3")
                                      .arg(providerId, statement, error));
        return schemes;
    }
    while (query->next())
        schemes.append(query->value(0).toString());
    // The query outlives this call, unlike the local ones elsewhere. Finishing it resets the
    // statement, so it does not stay active and hold a read lock on the database until it is next
    // run.
    query->finish();
    return schemes;
}

// Works in two steps over two connections: the payment gives the provider id, then the overload
// for provider ids reads the schemes. An unknown payment and a failed statement both give an empty
// list.
QStringList SQLiteWrk::getProviderPaymentSchemas(qlonglong ptId)
{
    // Payment numbers repeat across operators: the active operator's
    // payment comes first when two operators have this number.
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    // SQLite evaluates userId=? to 1 or 0, so descending order puts the active operator's row
    // first. If payment 57 exists for users 3 and 8 and user 8 is active, the rows sort as 1 and 0
    // and user 8's provider is taken. If only user 3 has it, that row is used.
    const QString statement =
        QStringLiteral("SELECT providerId FROM payTransaction WHERE ptId=? ORDER BY (userId=?) DESC LIMIT 1");
    if (!execPrepared(query, statement, {ptId, m_activeUserId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find paySchemas for paymentId '%1': error in query %2: %3")
                                      .arg(QString::number(ptId), statement, driverError(query)));
        return QStringList();
    }
    if (!query.next())
        return QStringList();
    // The value is converted to QString, which selects the other overload; a number passed here
    // would call this method again.
    return getProviderPaymentSchemas(query.value(0).toString());
}

// Tags come in rowid order. A failed statement is logged and gives an empty list, the same result
// as for a provider without tags.
ProviderTagList SQLiteWrk::getProviderTags(const QString &providerId)
{
    ProviderTagList tags;
    QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
    query.setForwardOnly(true);
    const QString statement =
        QStringLiteral("SELECT paySchema, flag FROM providerTags WHERE providerId=? ORDER BY rowid");
    if (!execPrepared(query, statement, {providerId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find providerTags for provider '%1': error in query %2: %3")
                                      .arg(providerId, statement, driverError(query)));
        return tags;
    }
    while (query.next())
        tags.append(CatalogueRows::tag(query));
    return tags;
}

// The narrowest of the three lookups: provider, field and key must all match. Without a match, or
// on failure, the key itself comes back, so a caller always has some text to show.
QString SQLiteWrk::getFieldVariantValue(const QString &providerId, const QString &fieldName, const QString &key)
{
    QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
    const QString statement = QStringLiteral(
        "SELECT [value] FROM payFieldVariant WHERE providerId=? AND pfId=? AND [key]=? LIMIT 1");
    if (!execPrepared(query, statement, {providerId, fieldName, key})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get field variant: error in query '%1': %2 ")
                                      .arg(statement, driverError(query)));
        return key;
    }
    return query.next() ? query.value(0).toString() : key;
}

// Looks through all fields of the provider, for callers that do not know the field name. If
// nothing is found it widens the search to the overload that takes the key alone.
QString SQLiteWrk::getFieldVariantValue(const QString &providerId, const QString &key)
{
    QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
    const QString statement =
        QStringLiteral("SELECT [value] FROM payFieldVariant WHERE providerId=? AND [key]=? LIMIT 1");
    if (!execPrepared(query, statement, {providerId, key})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get field variant: error in query '%1': %2 ")
                                      .arg(statement, driverError(query)));
        // A failed statement returns the key at once, without trying the wider lookup.
        return key;
    }
    // The key doubles as the mark for nothing found, so a stored value that equals its key leads
    // to the wider lookup as well.
    const QString value = query.next() ? query.value(0).toString() : key;
    // Nothing of this provider: any provider's value for the key.
    return value == key ? getFieldVariantValue(key) : value;
}

// The last step of the widening search. The statement has no ORDER BY, so when several providers
// define the key, which value is returned is left to SQLite.
QString SQLiteWrk::getFieldVariantValue(const QString &key)
{
    QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
    const QString statement = QStringLiteral("SELECT [value] FROM payFieldVariant WHERE [key]=? LIMIT 1");
    if (!execPrepared(query, statement, {key})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get field variant: error in query '%1': %2 ")
                                      .arg(statement, driverError(query)));
        return key;
    }
    return query.next() ? query.value(0).toString() : key;
}

// An empty scheme list means no filter: the first statement then returns all providers of the
// user, including those without any scheme.
QStringList SQLiteWrk::getProviderIdsByScheme(const QStringList &paySchemas, qint32 userId)
{
    if (userId == -1)
        userId = m_activeUserId;

    // A provider with two matching schemes is listed twice.
    const QString statement =
        paySchemas.isEmpty()
            ? QStringLiteral("SELECT provider.providerId FROM provider "
                             "JOIN prvUser ON prvUser.providerId=provider.providerId "
                             "WHERE prvUser.userId=? ORDER BY provider.providerId ASC")
            : QStringLiteral("SELECT provider.providerId FROM provider "
                             "JOIN prvUser ON prvUser.providerId=provider.providerId "
                             "JOIN providerPaySchemas ON providerPaySchemas.providerId=provider.providerId "
                             "WHERE prvUser.userId=? AND lower(providerPaySchemas.paySchema) IN (%1) "
                             "ORDER BY provider.providerId ASC")
                  .arg(CatalogueSql::placeholders(paySchemas.size()));
    QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
    query.setForwardOnly(true);
    // Values are bound by position, so the user id comes first and the schemes follow. For user 7
    // and {"Cash", "Card"} they are 7, "cash", "card". The schemes are lower-cased because the
    // statement compares them with lower(paySchema).
    if (!execPrepared(query, statement, QVariantList{userId} + boundValues(paySchemas, true))) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get provider ids by scheme '%1': error in query '%2': %3")
                                      .arg(paySchemas.join(QLatin1Char(',')), statement, driverError(query)));
        return QStringList();
    }
    QStringList ids;
    while (query.next())
        ids.append(query.value(0).toString());
    return ids;
}

// Loads ids and names of the groups asked for. Ids that do not exist are simply absent from the
// result, and as there is no ORDER BY, callers must not rely on the order of groupIds.
GroupList SQLiteWrk::getGroupsById(QList<int> groupIds)
{
    GroupList groups;
    if (groupIds.isEmpty())
        return groups;

    // The same ids are kept twice: as values to bind, and as text used only in the error message.
    QVariantList ids;
    QStringList idTexts;
    ids.reserve(groupIds.size());
    for (const int id : groupIds) {
        ids.append(id);
        idTexts.append(QString::number(id));
    }
    // Groups come without their parents here.
    CatalogueSql::Failure failure;
    // The ids are handed over in chunks because SQLite limits the number of values bound to one
    // statement. The callback adds the rows to the one groups list.
    const bool read = CatalogueSql::execInChunks(
        QSqlDatabase::database(m_staticConnection, false),
        QStringLiteral("SELECT groupId, name FROM providerGroup WHERE groupId IN (%1)"), ids, failure, {},
        [&groups](const QSqlQuery &query) {
            CatalogueRows::mergeGroup(groups, query.value(0).toInt(), query.value(1).toString(), 0);
        });
    if (!read) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get groups '%1': error in query '%2': %3")
                                      .arg(idTexts.join(QLatin1Char(',')), failure.statement, failure.error));
        // Returns a new empty list, so groups already gathered from earlier chunks are dropped and
        // a partial result is never handed out.
        return GroupList();
    }
    return groups;
}

// The LEFT JOIN keeps groups that have no parent and coalesce gives them parent 0. A group with
// several parents arrives as several rows, for example (5, 2) and (5, 9), which mergeGroup
// receives along with the list built so far.
GroupList SQLiteWrk::getGroupsForProvider(QString providerId)
{
    GroupList groups;
    QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
    query.setForwardOnly(true);
    const QString statement = QStringLiteral(
        "SELECT providerGroup.groupId, providerGroup.name, coalesce(grouprel.parentGroupId, 0) FROM providerGroup "
        "JOIN prvGrp ON prvGrp.groupId=providerGroup.groupId "
        "LEFT JOIN grouprel ON grouprel.groupId=providerGroup.groupId "
        "WHERE prvGrp.providerId=? ORDER BY providerGroup.groupId ASC");
    if (!execPrepared(query, statement, {providerId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get groups for provider '%1': error in query '%2': %3")
                                      .arg(providerId, statement, driverError(query)));
        return groups;
    }
    while (query.next())
        CatalogueRows::mergeGroup(groups, query);
    return groups;
}

// Finds the ids of groups that hold at least one of the user's providers with a matching scheme,
// then has getGroupsById load them. An empty scheme list drops the WHERE clause, yet the join
// still requires some scheme.
GroupList SQLiteWrk::getGroup(QStringList paySchemas, qint32 userId)
{
    if (userId < 0)
        userId = m_activeUserId;

    // Only providers with at least one payment scheme count.
    const QString statement =
        QStringLiteral("SELECT providerGroup.groupId, providerGroup.name FROM providerGroup "
                       "JOIN prvGrp ON prvGrp.groupId=providerGroup.groupId "
                       "JOIN provider ON provider.providerId=prvGrp.providerId "
                       "JOIN prvUser ON prvUser.providerId=provider.providerId AND prvUser.userId=? "
                       "JOIN providerPaySchemas ON providerPaySchemas.providerId=provider.providerId "
                       "%1 GROUP BY providerGroup.groupId, providerGroup.name ORDER BY providerGroup.groupId ASC")
            .arg(paySchemas.isEmpty()
                     ? QString()
                     : QStringLiteral("WHERE lower(providerPaySchemas.paySchema) IN (%1)")
                           .arg(CatalogueSql::placeholders(paySchemas.size())));
    QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
    query.setForwardOnly(true);
    // The user id is bound first because its placeholder stands in the join, ahead of the scheme
    // list in the WHERE clause.
    if (!execPrepared(query, statement, QVariantList{userId} + boundValues(paySchemas, true))) {
        QStringList quoted;
        for (const QString &scheme : paySchemas)
            quoted.append(QStringLiteral("'%1'").arg(scheme.toLower()));
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get group by schemes '%1': error in query '%2': %3")
                                      .arg(quoted.join(QLatin1Char(',')), statement, driverError(query)));
        return GroupList();
    }
    QList<int> ids;
    while (query.next()) {
        const int id = query.value(0).toInt();
        // The statement groups by id and name together, so one id could appear under two names;
        // the check keeps it once.
        if (!ids.contains(id))
            ids.append(id);
    }
    return getGroupsById(ids);
}

// Reads logos of groups only. The isProvider=0 condition matters because providers and groups
// share the itemId column: a provider "12" and group 12 would otherwise be mixed up.
LogoList SQLiteWrk::getLogos(QList<int> groupIds)
{
    LogoList logos;
    if (groupIds.isEmpty())
        return logos;

    QVariantList ids;
    ids.reserve(groupIds.size());
    // Group numbers are bound as text because itemId also holds provider ids, which are strings.
    for (const int id : groupIds)
        ids.append(QString::number(id));
    CatalogueSql::Failure failure;
    const bool read = CatalogueSql::execInChunks(
        QSqlDatabase::database(m_staticConnection, false),
        QStringLiteral("SELECT itemId, url, hash FROM logos WHERE isProvider=0 AND itemId IN (%1)"), ids, failure, {},
        [&logos](const QSqlQuery &query) { logos.append(logoFromRow(query, false)); });
    if (!read) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error get logos: error in query '%1': %2").arg(failure.statement, failure.error));
        return LogoList();
    }
    return logos;
}

// Lists the logos of the user's providers first, inactive ones included, and then those of the
// groups these providers belong to.
LogoList SQLiteWrk::getProviderLogos(qint32 userId)
{
    if (userId == -1)
        userId = m_activeUserId;

    LogoList logos;
    {
        // A failed read leaves only the groups' logos; nothing is logged.
        QSqlQuery query(QSqlDatabase::database(m_staticConnection, false));
        query.setForwardOnly(true);
        const QString statement = QStringLiteral(
            "SELECT logos.itemId, logos.url, logos.hash FROM logos JOIN prvUser ON prvUser.providerId=logos.itemId "
            "WHERE logos.isProvider=1 AND prvUser.userId=?");
        if (execPrepared(query, statement, {userId})) {
            while (query.next())
                logos.append(logoFromRow(query, true));
        }
    }

    // The list keeps the ids in the order they are met, while the set makes the test for repeats
    // quick; each id is thus requested once.
    QList<int> groupIds;
    QSet<int> seen;
    const auto collect = [&](int id) {
        if (!seen.contains(id)) {
            seen.insert(id);
            groupIds.append(id);
        }
    };
    for (const Group &group : getGroup(QStringList(), userId)) {
        collect(group.groupId);
        for (const int parent : group.parents)
            collect(parent);
    }
    // With no groups collected, getLogos returns at once without running a statement, and the
    // provider logos stand alone.
    logos += getLogos(groupIds);
    return logos;
}
