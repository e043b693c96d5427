/*
 * Builds a large catalogue in memory and stores it in database files through the program's own
 * updater and worker. Nothing in the data is random, so each run works on the same content. A
 * benchmark first creates the files in a folder, then connects a worker to that folder, which also
 * makes operator 1 active, and then stores the catalogue through that worker.
 */
#include "benchcatalogue.h"

#include <dbmigrate/databaseupdater.h>

#include <common/userinfo.h>

namespace BenchCatalogue {

Catalogue makeCatalogue()
{
    Catalogue catalogue;
    for (int i = 0; i < ProviderCount; ++i) {
        // Padded to five digits, so 42 gives "prv00042" and the last id is "prv09999". All ids
        // have the same length and sort as text in numeric order.
        const QString id = QStringLiteral("prv%1").arg(i, 5, 10, QLatin1Char('0'));
        Provider provider;
        provider.providerId = id;
        provider.name = QStringLiteral("Provider ") + id;
        provider.minAmount = 1;
        provider.maxAmount = 15000;
        for (int f = 0; f < FieldCount; ++f) {
            Field field;
            field.name = QStringLiteral("field%1").arg(f);
            field.caption = QStringLiteral("Caption %1").arg(f);
            field.type = f == 0 ? QStringLiteral("list") : QStringLiteral("text");
            field.regexp = QStringLiteral("^\\d{10}$");
            field.required = true;
            field.tabOrder = f;
            field.maxLength = 10;
            // Only the first field is of type "list", so only it gets entries to choose from.
            if (f == 0)
                field.variants = {Attribute(QStringLiteral("1"), QStringLiteral("one")),
                                  Attribute(QStringLiteral("2"), QStringLiteral("two"))};
            provider.appendField(field);
        }
        Group group;
        // Spreads the providers evenly: 10000 over 2000 groups makes five in each. Provider 2042
        // lands in group 142. The ids must match those given in the group loop below.
        group.groupId = 100 + i % GroupCount;
        provider.groups = {group};
        provider.paySchemas = QStringList{QStringLiteral("default"), QStringLiteral("mts")};
        ProviderTag tag;
        tag.paySchema = QStringLiteral("default");
        tag.flag = QStringLiteral("check");
        provider.tags = {tag};
        catalogue.providers.append(provider);

        Commission commission;
        commission.providerId = id;
        commission.percent = 1.5;
        catalogue.commissions.append(commission);
        Rate rate;
        rate.providerId = id;
        rate.provCurr = rate.dealerCurr = rate.currForSend = 643;
        catalogue.rates.append(rate);
        Logo logo;
        logo.itemId = id;
        logo.isProvider = true;
        logo.url = QStringLiteral("http://logos/") + id + QStringLiteral(".png");
        logo.hash = QStringLiteral("0123456789abcdef");
        catalogue.logos.append(logo);
    }
    for (int i = 0; i < GroupCount; ++i) {
        Group group;
        group.groupId = 100 + i;
        group.name = QStringLiteral("Group %1").arg(i);
        // Parents are numbered 1 to 10, so group 125 gets parent 6. These ids lie below 100 and
        // cannot clash with the groups made here.
        group.parents = {1 + i % 10};
        catalogue.groups.append(group);
        Logo logo;
        // Logos are keyed by text for providers and groups alike, so the group's number is turned
        // into a string.
        logo.itemId = QString::number(group.groupId);
        logo.url = QStringLiteral("http://logos/g") + logo.itemId + QStringLiteral(".png");
        logo.hash = QStringLiteral("0123456789abcdef");
        catalogue.logos.append(logo);
    }
    return catalogue;
}

bool makeDatabases(const QString &folder)
{
    // The ":/xml" path is a Qt resource, so the executable must have that resource built in.
    DatabaseTools::DatabaseUpdater updater;
    return updater.initialize(folder, QStringLiteral(":/xml"), folder + QStringLiteral("/backup"));
}

bool connectWorker(SQLiteWrk &worker, const QString &folder)
{
    // Lets one worker be moved from folder to folder: the old connection is dropped before the new
    // one is opened.
    worker.disconnectDB();
    if (!worker.connectDB(folder))
        return false;
    UserInfo user;
    user.userId = 1;
    user.login = QStringLiteral("operator");
    user.hash = QStringLiteral("hash");
    UserInfo stored;
    // The operator is added only when the lookup fails, so connecting again to the same folder
    // does not add him twice.
    return (worker.getUserInfo(1, stored) || worker.addNewUser(user)) && worker.setActiveUser(1);
}

bool storeThroughWorker(SQLiteWrk &worker, Catalogue &catalogue)
{
    // The first update that fails ends the chain, and the lists after it are not handed to the
    // worker.
    return worker.updateProvider(catalogue.providers, -1) && worker.updateGroup(catalogue.groups)
           && worker.updateLogos(catalogue.logos) && worker.updateCommission(catalogue.commissions, -1)
           && worker.updateRates(catalogue.rates, -1);
}

} // namespace BenchCatalogue
