// The provider catalogue: its update from the gateway and its queries.
#include "sqllog.h"
#include "sqlitewrk.h"

namespace {

QString notBuilt()
{
    return QStringLiteral("Not implemented");
}

} // namespace

GroupList SQLiteWrk::getGroupsById(QList<int> groupIds)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return GroupList();
}

GroupList SQLiteWrk::getGroup(QStringList paySchemas, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return GroupList();
}

GroupList SQLiteWrk::getGroupsForProvider(QString providerId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return GroupList();
}

Commission SQLiteWrk::getCommissionById(QString providerId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return Commission();
}

Rate SQLiteWrk::getRate(QString providerId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return Rate();
}

QStringList SQLiteWrk::getProviderPaymentSchemas(const QString &providerId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return QStringList();
}

QStringList SQLiteWrk::getProviderPaymentSchemas(qlonglong ptId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return QStringList();
}

ProviderTagList SQLiteWrk::getProviderTags(const QString &providerId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return ProviderTagList();
}

Provider SQLiteWrk::getProvider(const QString &providerId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return Provider();
}

ProviderList SQLiteWrk::getProviderList(qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return ProviderList();
}

QStringList SQLiteWrk::getProviderIdsByScheme(const QStringList &paySchemas, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return QStringList();
}

QString SQLiteWrk::getFieldVariantValue(const QString &providerId, const QString &fieldName, const QString &key)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return key;
}

QString SQLiteWrk::getFieldVariantValue(const QString &providerId, const QString &key)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return key;
}

QString SQLiteWrk::getFieldVariantValue(const QString &key)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return key;
}

LogoList SQLiteWrk::getProviderLogos(qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return LogoList();
}

LogoList SQLiteWrk::getLogos(QList<int> groupIds)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return LogoList();
}

bool SQLiteWrk::updateRates(RateList &rates, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::updateProvider(ProviderList &providers, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::updateCommission(CommissionList &commissions, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::updateGroup(GroupList &groups)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::updateLogos(const LogoList &logos)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::disableNoCommissionProviders()
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::disableNoRateProviders(bool strict)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}
