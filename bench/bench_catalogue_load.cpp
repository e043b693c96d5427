// Loading a stored catalogue of 10,000 providers with getProviderList, as
// the main window does after every sign-in and provider update, on a worker
// that has nothing cached, against bare selects of the same rows table by
// table on a connection of the bench's own: every value read, nothing put
// together. Wall time, the median of several rounds that take turns at going
// first.
#include "benchcatalogue.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>
#include <vector>

namespace {

using namespace BenchCatalogue;

// The loop in main counts from 0 through Rounds, so eight rounds run and seven are kept. Of those
// kept, rounds 1, 3, 5 and 7 start with the worker and 2, 4 and 6 with the bare selects.
const int Rounds = 7;

// The rows getProviderList reads, each value taken from the driver.
bool selectBare(const QString &folder)
{
    const QString name = QStringLiteral("bare");
    bool ok = true;
    {
        // Both connections live in this inner block, so the handles and the queries on them are
        // gone before removeDatabase is called below; Qt warns about a connection still in use and
        // leaves its queries unusable.
        QSqlDatabase users = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name + QStringLiteral("users"));
        users.setDatabaseName(folder + QStringLiteral("/users.dat"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(folder + QStringLiteral("/static.dat"));
        ok = users.open() && db.open();
        // Runs one statement and walks its whole result. A failure sticks in ok: later calls then
        // execute nothing, and the function returns false. Forward-only mode spares the query from
        // keeping rows it has already passed.
        const auto select = [&](const QSqlDatabase &on, const QString &statement) {
            QSqlQuery query(on);
            query.setForwardOnly(true);
            ok = ok && query.exec(statement);
            QVariant value;
            while (ok && query.next()) {
                // The width comes from the result itself, so the same lambda serves statements
                // with one column and with eleven.
                const int columns = query.record().count();
                for (int column = 0; column < columns; ++column)
                    value = query.value(column);
            }
        };
        select(users, QStringLiteral("SELECT currencyId FROM users WHERE userId=1"));
        select(db, QStringLiteral("SELECT providerId FROM prvUser WHERE userId=1"));
        select(db, QStringLiteral("SELECT provider.providerId, provider.name, provider.currencyId, provider.minAmount, "
                                  "provider.maxAmount, prvUser.active, prvUser.priority FROM provider JOIN prvUser ON "
                                  "prvUser.providerId=provider.providerId WHERE prvUser.userId=1"));
        select(db, QStringLiteral("SELECT paySchema, providerId FROM providerPaySchemas"));
        // A provider comes back once for each group and parent pair: a group with two parents and
        // three providers gives six rows. The left join keeps groups that have no parent, with a
        // null parentGroupId.
        select(db, QStringLiteral("SELECT providerGroup.groupId, providerGroup.name, grouprel.parentGroupId, "
                                  "prvGrp.providerId FROM providerGroup JOIN prvGrp ON "
                                  "prvGrp.groupId=providerGroup.groupId LEFT JOIN grouprel ON "
                                  "grouprel.groupId=providerGroup.groupId"));
        select(db, QStringLiteral("SELECT paySchema, flag, providerId FROM providerTags"));
        select(db, QStringLiteral("SELECT provCurr, provRate, dealerCurr, dealerRate, currForSend, providerId FROM "
                                  "rates WHERE userId=1"));
        select(db, QStringLiteral("SELECT providerId, [min], percent, fix FROM commission WHERE userId=1"));
        // The square brackets make SQLite read the word as a column name; default, for one, is
        // otherwise a keyword.
        select(db, QStringLiteral("SELECT pfId, providerId, caption, required, tabOrder, [default], regexp, [type], "
                                  "minLength, maxLength, [format] FROM payField"));
        select(db, QStringLiteral("SELECT pfId, providerId, [key], [value] FROM payFieldVariant"));
        db.close();
        users.close();
    }
    QSqlDatabase::removeDatabase(name);
    QSqlDatabase::removeDatabase(name + QStringLiteral("users"));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietDebug);
    QTemporaryDir home;
    // Set before the first SQLiteWrk is constructed, and pointing into the temporary directory
    // that is removed when main returns.
    qputenv("TELLARY_HOME", home.path().toUtf8());

    const QString folder = home.filePath(QStringLiteral("databases"));
    Catalogue catalogue = makeCatalogue();
    {
        SQLiteWrk writer;
        // The order matters: the files must exist before the worker connects to them, and it must
        // be connected before it stores. The first step to fail skips the rest.
        if (!makeDatabases(folder) || !connectWorker(writer, folder) || !storeThroughWorker(writer, catalogue)) {
            std::puts("could not store the catalogue");
            return 1;
        }
        writer.disconnectDB();
    }

    std::vector<double> workerRounds;
    std::vector<double> bareRounds;
    for (int round = 0; round <= Rounds; ++round) {
        QElapsedTimer timer;
        const auto loadThroughWorker = [&] {
            SQLiteWrk reader;
            if (!connectWorker(reader, folder))
                return false;
            // Started after connecting, so the worker's time covers getProviderList alone, while
            // loadBare times selectBare whole, with its connections opened and closed.
            timer.start();
            const ProviderList read = reader.getProviderList(-1);
            workerRounds.push_back(double(timer.nsecsElapsed()) / 1e6);
            reader.disconnectDB();
            // The sizes are checked from the outside in: last() and first() are reached only once
            // the list and the fields are known to have their expected counts. A time already
            // pushed for a bad read does no harm, since main then ends without printing medians.
            return read.size() == ProviderCount && read.last().fields.size() == FieldCount
                   && read.last().fields.first().variants.size() == 2;
        };
        const auto loadBare = [&] {
            timer.start();
            const bool selected = selectBare(folder);
            bareRounds.push_back(double(timer.nsecsElapsed()) / 1e6);
            return selected;
        };
        // Both lambdas share one timer and each restarts it, so they must run one after the other.
        // If the first fails, the second is not run.
        const bool loaded = round % 2 ? loadThroughWorker() && loadBare() : loadBare() && loadThroughWorker();
        if (!loaded) {
            std::puts("the catalogue did not read back whole");
            return 1;
        }
        // The first round warms the file cache.
        if (round == 0) {
            workerRounds.clear();
            bareRounds.clear();
        }
    }

    const double workerMs = median(workerRounds);
    const double bareMs = median(bareRounds);
    std::printf("catalogue: %d providers, %d fields each, %d groups\n", ProviderCount, FieldCount, GroupCount);
    std::printf("getProviderList, nothing cached: %.1f ms; bare selects of the same rows: %.1f ms (medians of %d)\n",
                workerMs, bareMs, Rounds);
    // The goal is only printed; the exit code stays 0 whatever the ratio is.
    std::printf("ratio: %.2f (goal <= 3)\n", workerMs / bareMs);
    return 0;
}
