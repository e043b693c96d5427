// One poll of the due payments (what the handler runs on every main-timer
// tick) over a payments file that also holds 100,000 payments in their final
// states, against the same poll over a file with only the 100 due ones. The
// indexes must find the due rows; a scan of the whole table would grow with
// the history.
#include "benchstats.h"

#include <dbmigrate/databaseupdater.h>
#include <dbworker/sqlitewrk.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const int DuePayments = 100;
const int FinalPayments = 100000;
const int Polls = 40;
const int Rounds = 3;

// Three text fields give each stored payment some data of its own; the history rows reuse the data
// of one such payment.
Provider sampleProvider()
{
    Provider provider;
    provider.providerId = QStringLiteral("101");
    for (const char *name : {"account", "fio", "address"}) {
        Field field;
        field.name = QString::fromLatin1(name);
        field.type = QStringLiteral("text");
        field.value = QStringLiteral("value of ") + field.name;
        provider.fields.append(field);
    }
    return provider;
}

// A payments file with the due payments and, when `history` is set, the
// finished ones of three operators around them.
bool prepare(const QString &folder, bool history)
{
    // The updater must have made the databases in the folder before the worker can connect to
    // them.
    DatabaseTools::DatabaseUpdater updater;
    if (!updater.initialize(folder, QStringLiteral(":/xml"), folder + QStringLiteral("/backup"))) {
        std::fprintf(stderr, "databases: %s\n", qPrintable(updater.lastTextError()));
        return false;
    }
    SQLiteWrk worker;
    if (!worker.connectDB(folder) || !worker.setActiveUser(5))
        return false;
    // The due payments go in first because each history row copies its data from a row already in
    // the table. PsPrepared is the state the poll has to pick up.
    for (int i = 0; i < DuePayments; ++i) {
        if (worker.addPayment(sampleProvider(), FieldShortInfoList(), 100 + i, 2, 5, false,
                              PaymentStateCode::PsPrepared, PaymentResultCode::Success, false, QString(), 0, 0)
            <= 0)
            return false;
    }
    bool success = true;
    if (history) {
        // The query borrows the worker's open connection, so it must run before disconnectDB; the
        // inner block also ends the query before that call.
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("base"), false));
        // One statement makes every final row from the counter i. For i = 13 the row gets ptId
        // 1013, state PsReturned (13 % 10 = 3), operator 6 (5 + 13 % 3) and a date 13 minutes
        // back. Six rows in ten are PsComplete, and one in ten falls to each of the other four
        // states. Operator 5, who owns the due payments, also gets about a third of the history.
        success = query.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO payTransaction (ptId, stateId, data, attributes, postDate, stateUpdate, "
                           "providerId, toPay, onlyCheck, commission, userId, serverPtId, payResultCode, "
                           "dealerToPay, dealerCommission, hash, comment) "
                           "SELECT 1000 + i, CASE i % 10 WHEN 0 THEN 'PsPayError' WHEN 1 THEN 'PsCheckError' "
                           "WHEN 2 THEN 'PsDeleted' WHEN 3 THEN 'PsReturned' ELSE 'PsComplete' END, "
                           "(SELECT data FROM payTransaction LIMIT 1), '<parameters/>', "
                           "datetime('now','localtime','-' || i || ' minutes'), "
                           "datetime('now','localtime','-' || i || ' minutes', '+30 seconds'), '101', 98, 0, 2, "
                           "5 + i % 3, 500000 + i, 'Success', 98, 2, 'not checked', '' FROM n")
                .arg(FinalPayments));
        if (!success)
            std::fprintf(stderr, "history: %s\n", qPrintable(query.lastError().text()));
    }
    worker.disconnectDB();
    return success;
}

// Median time of one poll of every operator's due payments, in microseconds.
double pollMicros(const QString &folder, int &due)
{
    SQLiteWrk worker;
    if (!worker.connectDB(folder) || !worker.setActiveUser(5))
        return -1;
    // Five polls go untimed, so that the measured ones don't carry the cost of the first reads.
    QList<Payment> payments;
    for (int i = 0; i < 5; ++i)
        worker.getPayments(payments, 0, 0);
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < Polls; ++i) {
        timer.start();
        // Each poll overwrites `due`, so the caller gets the count of the last one.
        due = worker.getPayments(payments, 0, 0);
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    worker.disconnectDB();
    return median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietDebug);
    QTemporaryDir home;
    qputenv("TELLARY_HOME", home.path().toUtf8());
    const QString dueOnly = home.filePath(QStringLiteral("due"));
    const QString withHistory = home.filePath(QStringLiteral("history"));
    if (!prepare(dueOnly, false) || !prepare(withHistory, true))
        return 1;

    std::vector<double> bare, full;
    int dueBare = 0, dueFull = 0;
    // The two files take turns within each round, so a slow spell of the machine weighs on both
    // and not on one side of the ratio.
    for (int round = 0; round < Rounds; ++round) {
        bare.push_back(pollMicros(dueOnly, dueBare));
        full.push_back(pollMicros(withHistory, dueFull));
    }
    // Both files must yield exactly the 100 due payments. A higher count in the second would mean
    // final rows were taken as due, and the ratio would then compare unequal work.
    if (dueBare != DuePayments || dueFull != DuePayments || median(bare) <= 0 || median(full) <= 0) {
        std::fprintf(stderr, "unexpected due payments: %d and %d\n", dueBare, dueFull);
        return 1;
    }
    // With 240 us alone and 300 us among the history the ratio is 1.25. The goal is only printed:
    // a higher ratio still exits with 0.
    const double ratio = median(full) / median(bare);
    std::printf("poll of %d due payments alone: %.0f us\n", DuePayments, median(bare));
    std::printf("poll of %d due payments among %d final ones: %.0f us\n", DuePayments, FinalPayments, median(full));
    std::printf("ratio: %.2f (goal <= 1.5)\n", ratio);
    return 0;
}
