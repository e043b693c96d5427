#pragma once

#include <dbworker/dbfixture.h>
#include <dbworker/sqlitewrk.h>

#include <common/commission.h>
#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <common/userinfo.h>
#include <plugincore/pluginsmanager.h>

#include <QSharedPointer>
#include <QString>
#include <QStringList>

// What the service tests share: the program's database worker on the
// fixture's files, registered as "database" with an operator signed in, a
// provider catalogue stored through it, and the test payment schemes.
namespace ServiceSetup {

// Payment scheme plug-ins of one test folder, registered with the
// process-wide plug-in manager; a folder already loaded adds nothing.
inline void loadSchemes(const QString& folder)
{
    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    plugins->setPluginPath(folder);
    plugins->setSearchDeep(1);
    plugins->loadPlugins();
}

inline bool addOperator(AbstractDb* db, int userId, int currencyId = 643)
{
    UserInfo user;
    user.userId = userId;
    user.pointId = 31;
    user.pointName = QStringLiteral("Kiosk 31");
    user.userName = QStringLiteral("Operator %1").arg(userId);
    user.login = QStringLiteral("operator%1").arg(userId);
    user.currencyId = currencyId;
    return db->addNewUser(user) && db->updateBalance(currencyId, 0, 0, userId);
}

// The worker, connected and registered, with signedIn signed in and each of
// others known as well.
inline QSharedPointer<SQLiteWrk> openDatabase(const DbFixture& files, int signedIn, const QList<int>& others = {})
{
    registerCommonMetaTypes();
    QSharedPointer<SQLiteWrk> db(new SQLiteWrk);
    if (!db->connectDB(files.databases()))
        return QSharedPointer<SQLiteWrk>();
    for (int userId : QList<int>{signedIn} + others) {
        if (!addOperator(db.data(), userId))
            return QSharedPointer<SQLiteWrk>();
    }
    if (!db->setActiveUser(signedIn))
        return QSharedPointer<SQLiteWrk>();
    InstanceHolder::instance()->put(QStringLiteral("database"), db);
    return db;
}

inline Group group(int id)
{
    Group result;
    result.groupId = id;
    result.name = QStringLiteral("Group %1").arg(id);
    return result;
}

inline Provider provider(const QString& id, const QStringList& schemes, const QList<int>& groups = {10})
{
    Provider result;
    result.providerId = id;
    result.name = QStringLiteral("Provider ") + id;
    result.minAmount = 1;
    result.maxAmount = 15000;
    for (int groupId : groups)
        result.groups.append(group(groupId));
    result.paySchemas = schemes;
    Field account;
    account.name = QStringLiteral("account");
    account.caption = QStringLiteral("Account");
    account.type = QStringLiteral("text");
    result.appendField(account);
    result.active = true;
    return result;
}

// Makes the list the signed-in operator's whole catalogue; the providers of
// inactive stay listed but cannot be used.
inline bool storeCatalogue(AbstractDb* db, ProviderList providers, const QStringList& inactive = {})
{
    GroupList groups;
    CommissionList commissions;
    for (const Provider& provider : providers) {
        groups += provider.groups;
        if (!inactive.contains(provider.providerId)) {
            Commission commission;
            commission.providerId = provider.providerId;
            commission.percent = 1;
            commissions.append(commission);
        }
    }
    const qint32 signedIn = db->getActiveUserId();
    return db->updateGroup(groups) && db->updateProvider(providers, signedIn)
        && db->updateCommission(commissions, signedIn) && db->disableNoCommissionProviders();
}

} // namespace ServiceSetup
