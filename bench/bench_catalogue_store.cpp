// Storing a catalogue of 10,000 providers (5 fields each, one a list of two
// entries; groups, logos, commissions and rates beside them) through the
// database worker's updates, against a bare loop of prepared inserts of the
// same rows in one transaction on the same kind of file. Each round starts
// from freshly made database files. Printed beside the ratio: replacing a
// stored catalogue of that size, and the cold getProviderList time per
// provider (bench_catalogue_load measures that one against its baseline).
#include "benchcatalogue.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using namespace BenchCatalogue;

// Every round counts here, with no warming round, and the bare inserts always go first. Each round
// has its own pair of folders, from worker0 and bare0 to worker4 and bare4.
const int Rounds = 5;

// The baseline: one prepared insert per table, run once per row, all in one
// transaction; nothing is read or deleted first.
bool storeBare(const QString &file, const Catalogue &catalogue)
{
    const QString name = QStringLiteral("bare");
    bool ok = true;
    {
        // The database handle and the queries made by table end with this block, which lets the
        // connection be removed by name afterwards and the same name be added again in the next
        // round.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // With ok false from here on, table prepares nothing and calls no row function, so a
        // failed open or transaction falls through to the return.
        ok = db.open() && db.transaction();
        // Prepares the statement once and hands the query to rows, which runs it for each row
        // through exec. Keeping the preparation outside the row loop is what makes this a baseline
        // of prepared inserts.
        const auto table = [&](const QString &statement, const std::function<void(QSqlQuery &)> &rows) {
            QSqlQuery query(db);
            ok = ok && query.prepare(statement);
            if (ok)
                rows(query);
        };
        // Binds by position from 0, so the values must be listed in the order of the question
        // marks. For a provider and its group, providerId goes to 0 and groupId to 1. After a
        // failed insert the remaining rows are still bound but no longer executed.
        const auto exec = [&](QSqlQuery &query, std::initializer_list<QVariant> values) {
            int index = 0;
            for (const QVariant &value : values)
                query.bindValue(index++, value);
            ok = ok && query.exec();
        };
        // The inserts name no columns, so the count and order of values must match the tables that
        // makeDatabases creates; a column added there has to be added here too.
        table(QStringLiteral("INSERT INTO provider VALUES (?, ?, ?, ?, ?)"), [&](QSqlQuery &query) {
            for (const Provider &p : catalogue.providers)
                exec(query, {p.providerId, p.name, p.currencyId, p.minAmount, p.maxAmount});
        });
        table(QStringLiteral("INSERT INTO payField VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), [&](QSqlQuery &query) {
            for (const Provider &p : catalogue.providers) {
                for (const Field &f : p.fields)
                    exec(query, {f.name, p.providerId, f.caption, f.required ? 1 : 0, f.tabOrder, f.defaultValue,
                                 f.regexp, f.type, f.minLength, f.maxLength, f.format});
            }
        });
        // A field with an empty variants list adds no row, so only fields that offer choices reach
        // this table.
        table(QStringLiteral("INSERT INTO payFieldVariant VALUES (?, ?, ?, ?)"), [&](QSqlQuery &query) {
            for (const Provider &p : catalogue.providers) {
                for (const Field &f : p.fields) {
                    for (const Attribute &a : f.variants)
                        exec(query, {f.name, p.providerId, a.name, a.value});
                }
            }
        });
        table(QStringLiteral("INSERT INTO prvGrp VALUES (?, ?)"), [&](QSqlQuery &query) {
            for (const Provider &p : catalogue.providers) {
                for (const Group &g : p.groups)
                    exec(query, {p.providerId, g.groupId});
            }
        });
        // Links each provider to user 1, the user whose rows bench_catalogue_load selects. The
        // last two columns are the same in each row and so stand in the statement as literals.
        table(QStringLiteral("INSERT INTO prvUser VALUES (?, ?, 1, 0)"), [&](QSqlQuery &query) {
            for (const Provider &p : catalogue.providers)
                exec(query, {1, p.providerId});
        });
        table(QStringLiteral("INSERT INTO providerTags VALUES (?, ?, ?)"), [&](QSqlQuery &query) {
            for (const Provider &p : catalogue.providers) {
                for (const ProviderTag &t : p.tags)
                    exec(query, {p.providerId, t.paySchema, t.flag});
            }
        });
        // The position in the list is stored beside each schema: two schemas of one provider get 0
        // and 1, which keeps their order recoverable.
        table(QStringLiteral("INSERT INTO providerPaySchemas VALUES (?, ?, ?)"), [&](QSqlQuery &query) {
            for (const Provider &p : catalogue.providers) {
                for (int i = 0; i < p.paySchemas.size(); ++i)
                    exec(query, {p.providerId, p.paySchemas.at(i), i});
            }
        });
        table(QStringLiteral("INSERT INTO providerGroup VALUES (?, ?)"), [&](QSqlQuery &query) {
            for (const Group &g : catalogue.groups)
                exec(query, {g.groupId, g.name});
        });
        table(QStringLiteral("INSERT INTO grouprel VALUES (?, ?)"), [&](QSqlQuery &query) {
            for (const Group &g : catalogue.groups) {
                for (const int parent : g.parents)
                    exec(query, {g.groupId, parent});
            }
        });
        // Logos of providers and of other items share this table; the 1 or 0 after the id tells
        // them apart.
        table(QStringLiteral("INSERT INTO logos VALUES (?, ?, ?, ?)"), [&](QSqlQuery &query) {
            for (const Logo &l : catalogue.logos)
                exec(query, {l.itemId, l.isProvider ? 1 : 0, l.url, l.hash});
        });
        // The second column is the literal 1 and takes no bound value, so c.min, bound at position
        // 1, lands in the third column.
        table(QStringLiteral("INSERT INTO commission VALUES (?, 1, ?, ?, ?)"), [&](QSqlQuery &query) {
            for (const Commission &c : catalogue.commissions)
                exec(query, {c.providerId, c.min, c.percent, c.fix});
        });
        table(QStringLiteral("INSERT INTO rates VALUES (?, ?, ?, ?, ?, 1, ?)"), [&](QSqlQuery &query) {
            for (const Rate &r : catalogue.rates)
                exec(query, {r.providerId, r.provCurr, r.provRate, r.dealerCurr, r.dealerRate, r.currForSend});
        });
        // The commit falls inside the timed span, so the baseline pays for getting its rows into
        // the file. It is skipped when an insert failed.
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietDebug);
    QTemporaryDir home;
    qputenv("TELLARY_HOME", home.path().toUtf8());
    QTextStream out(stdout);

    Catalogue catalogue = makeCatalogue();
    // One worker serves all rounds: it is connected to the new folder at the start of each and
    // disconnected before the reader opens the same files.
    SQLiteWrk worker;
    std::vector<double> workerRounds;
    std::vector<double> bareRounds;
    std::vector<double> replaceRounds;
    std::vector<double> listRounds;
    for (int round = 0; round < Rounds; ++round) {
        const QString workerFolder = home.filePath(QStringLiteral("worker%1").arg(round));
        const QString bareFolder = home.filePath(QStringLiteral("bare%1").arg(round));
        // The worker connects here, before any timer runs, so its store times hold no connecting.
        // The time of storeBare does include opening and closing its connection.
        if (!makeDatabases(workerFolder) || !makeDatabases(bareFolder) || !connectWorker(worker, workerFolder)) {
            std::puts("could not make the databases");
            return 1;
        }

        QElapsedTimer timer;
        timer.start();
        if (!storeBare(bareFolder + QStringLiteral("/static.dat"), catalogue)) {
            std::puts("the bare inserts failed");
            return 1;
        }
        bareRounds.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        if (!storeThroughWorker(worker, catalogue)) {
            std::puts("the worker's updates failed");
            return 1;
        }
        workerRounds.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        // The same catalogue goes in again over the same connection, so this call meets rows
        // already stored by the one before; it is timed apart and stays out of the ratio.
        if (!storeThroughWorker(worker, catalogue)) {
            std::puts("the worker's replacing updates failed");
            return 1;
        }
        replaceRounds.push_back(double(timer.nsecsElapsed()) / 1e6);

        // A worker of its own, so that no provider is cached yet.
        worker.disconnectDB();
        {
            SQLiteWrk reader;
            if (!connectWorker(reader, workerFolder)) {
                std::puts("could not connect the reader");
                return 1;
            }
            timer.restart();
            const ProviderList read = reader.getProviderList(-1);
            // Nanoseconds over 1e3 are microseconds, then shared among the providers: a read of
            // 200 ms for 10,000 providers gives 200,000 / 10,000 = 20 us each.
            listRounds.push_back(double(timer.nsecsElapsed()) / 1e3 / ProviderCount);
            // The count of providers is compared first, so last() is not asked of a list that came
            // back empty.
            if (read.size() != ProviderCount || read.last().fields.size() != FieldCount) {
                std::puts("the catalogue did not read back whole");
                return 1;
            }
            reader.disconnectDB();
        }
    }

    const double workerMs = median(workerRounds);
    const double bareMs = median(bareRounds);
    out << QStringLiteral("catalogue: %1 providers, %2 fields each, %3 groups, %4 logos\n")
               .arg(ProviderCount)
               .arg(FieldCount)
               .arg(GroupCount)
               .arg(catalogue.logos.size());
    out << QStringLiteral("store through the worker: %1 ms; bare prepared inserts: %2 ms\n")
               .arg(workerMs, 0, 'f', 1)
               .arg(bareMs, 0, 'f', 1);
    out << QStringLiteral("replace a stored catalogue through the worker: %1 ms\n")
               .arg(median(replaceRounds), 0, 'f', 1);
    out << QStringLiteral("cold getProviderList: %1 us per provider\n").arg(median(listRounds), 0, 'f', 1);
    // Divides the median of the workers' first stores by the median of the bare inserts: 300 ms
    // against 200 ms prints 1.500. Missing the goal does not change the exit code.
    out << QStringLiteral("ratio: %1 (goal <= 2)\n").arg(workerMs / bareMs, 0, 'f', 3);
    return 0;
}
