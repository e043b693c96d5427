// The notice above today's list as the main window refreshes it every 10 s
// (what is still open: pay-outs owed their cash or maybe owed it, cash-out
// orders not printed, receipts due not printed, refused payments whose money
// is owed, fiscal checks not settled;
// the operators held back with their waiting payments; and the payments a
// run that ended left in flight), over a payments file of 100,000
// payments of which 30,000 are pay-outs, beside a catalogue of 10,000
// providers. Against it, a bare indexed select of the same rows by their
// keys, one of each table. The open rows are a handful: the refresh must
// find them without reading the history. Processor time of the thread,
// the median of each round, the median of the rounds. What each part of
// the notice costs alone is told, and so is today's list of the signed-in
// operator, which the window reads beside the notice.
#include "benchcatalogue.h"
#include "benchstats.h"
#include "paymentrepository.h"

#include <common/commonmetatypes.h>
#include <common/fiscalcheckoutcome.h>
#include <common/userinfo.h>

#include <QCoreApplication>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace BenchCatalogue;

const int Payments = 100000;
// Of each kind of open matter.
const int OpenEach = 4;
const int Refreshes = 200;
const int Rounds = 5;

const qint32 SignedIn = 1;
const qint32 Held = 2;
const QString PayOutProvider = QStringLiteral("grant");
const QString PlainProvider = QStringLiteral("prv00001");

struct Key
{
    qint32 userId;
    qlonglong ptId;
    bool isSale;
};

// The open rows, by kind: what the refresh must find.
struct OpenRows
{
    QList<Key> payments;
    QList<Key> checks;
    // Of the whole file.
    int stored = 0;
    int payOuts = 0;
};

Provider payOutProvider()
{
    Provider provider;
    provider.providerId = PayOutProvider;
    provider.name = QStringLiteral("Money transfer pay-out");
    provider.paySchemas = QStringList{QStringLiteral("grantmoneytransfer")};
    for (const char *name : {"number", "code"}) {
        Field field;
        field.name = QLatin1String(name);
        field.type = QStringLiteral("text");
        provider.appendField(field);
    }
    return provider;
}

// A pay-out of 500.00, checked, made real and then in that state.
qlonglong storePayOut(SQLiteWrk &worker, PaymentStateCode::CodeId state)
{
    Provider provider = worker.getProvider(PayOutProvider, SignedIn);
    provider.setFieldValue(QStringLiteral("number"), QStringLiteral("771240001"));
    FieldShortInfo amount;
    amount.name = QStringLiteral("amount");
    amount.value = QStringLiteral("500");
    amount.type = QStringLiteral("text");
    const qlonglong ptId = worker.addPayment(provider, {amount}, 0, 0, SignedIn, false, PaymentStateCode::PsPrepared,
                                             PaymentResultCode::Success, true, QString(), 0, 0);
    if (ptId <= 0 || !worker.resetOnlyCheck(ptId, SignedIn, false)
        || !worker.changePaymentState(ptId, state, PaymentResultCode::Success, QString(), SignedIn))
        return -1;
    return ptId;
}

qlonglong storePlain(SQLiteWrk &worker, qint32 userId, PaymentStateCode::CodeId state)
{
    Provider provider = worker.getProvider(PlainProvider, SignedIn);
    provider.setFieldValue(QStringLiteral("field1"), QStringLiteral("9031234567"));
    return worker.addPayment(provider, FieldShortInfoList(), 100, 2, userId, false, state,
                             PaymentResultCode::Success, false, QString(), 0, 0);
}

bool exec(const QString &statement)
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("base"), false));
    if (query.exec(statement))
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(query.lastError().text()), qPrintable(statement));
    return false;
}

// The history: final payments numbered from 100000 on, a hundred an hour up
// to now, copies of the two rows given, one in a hundred refused by the gateway and one returned;
// pay-outs among them handed out with their orders printed, and a settled
// fiscal check for one payment in seven. Of the other payments, one in a
// hundred refused by the gateway and repeated by the next, and one in a
// hundred a check the gateway refused.
bool addHistory(qlonglong payOutRow, qlonglong plainRow)
{
    // The open rows are three pay-outs and five payments of each round.
    const QString rows = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                             .arg(Payments - 8 * OpenEach);
    // Three in ten are pay-outs: 30,000 with the open ones.
    const QString isPayOut = QStringLiteral("(i % 10 < 3)");
    return exec(rows
                + QStringLiteral(
                      "INSERT INTO payTransaction (ptId, stateId, data, attributes, postDate, stateUpdate, providerId, "
                      "toPay, onlyCheck, commission, userId, serverPtId, payResultCode, dealerToPay, dealerCommission, "
                      "hash, comment, cashHandedOut, repeated) "
                      "SELECT 100000 + i, CASE WHEN i % 100 IN (0, 5) THEN 'PsPayError' WHEN i % 100 = 1 THEN "
                      "'PsReturned' WHEN i % 100 = 7 THEN 'PsCheckError' ELSE 'PsComplete' END, "
                      "CASE WHEN %1 THEN (SELECT data FROM payTransaction WHERE rowid = %2) "
                      "ELSE (SELECT data FROM payTransaction WHERE rowid = %3) END, '', "
                      "datetime('now', 'localtime', '-' || ((%7 - i) / 100) || ' hours'), "
                      "datetime('now', 'localtime', '-' || ((%7 - i) / 100) || ' hours', '+30 seconds'), "
                      "CASE WHEN %1 THEN '%4' ELSE '%5' END, CASE WHEN %1 THEN 0 ELSE 98 END, i % 100 = 7, "
                      "CASE WHEN %1 THEN 0 ELSE 2 END, %6, 500000 + i, 'Success', CASE WHEN %1 THEN 0 ELSE 98 END, "
                      "CASE WHEN %1 THEN 0 ELSE 2 END, 'not checked', '', CASE WHEN %1 AND i % 100 > 1 THEN 1 "
                      "ELSE 0 END, i % 100 = 5 FROM n")
                      .arg(isPayOut)
                      .arg(payOutRow)
                      .arg(plainRow)
                      .arg(PayOutProvider, PlainProvider)
                      .arg(SignedIn)
                      .arg(Payments - 8 * OpenEach))
           && exec(QStringLiteral("INSERT INTO payOutOrder (ptId, userId, printed) SELECT ptId, userId, 1 FROM "
                                  "payTransaction WHERE cashHandedOut = 1 AND ptId >= 100000"))
           && exec(QStringLiteral("INSERT INTO repay (ptId, userId, parentPtId, parentUserId) SELECT ptId + 1, userId, "
                                  "ptId, userId FROM payTransaction WHERE repeated = 1"))
           && exec(QStringLiteral(
                  "INSERT INTO fiscalOutcome (ptId, userId, state, sessionNumber, lastReceipt, seenSession, "
                  "seenReceipt, postDate, settleDate, isSale) SELECT ptId, userId, 'Issued', 1, ptId, 1, ptId + 1, "
                  "postDate, postDate, 1 FROM payTransaction WHERE ptId >= 100000 AND toPay > 0 AND ptId % 7 = 0"));
}

// The payments file with the open rows stored as the program stores them
// and the history around them.
bool prepare(const QString &folder, OpenRows &open)
{
    SQLiteWrk worker;
    Catalogue catalogue = makeCatalogue();
    catalogue.providers.append(payOutProvider());
    UserInfo held;
    held.userId = Held;
    held.login = QStringLiteral("held");
    held.hash = QStringLiteral("hash");
    if (!makeDatabases(folder) || !connectWorker(worker, folder) || !worker.addNewUser(held)
        || !storeThroughWorker(worker, catalogue)
        || worker.registerCashIn(1000000, QStringLiteral("Ivanov"), 0, SignedIn) <= 0) {
        std::fprintf(stderr, "databases or catalogue not made\n");
        return false;
    }
    for (int i = 0; i < OpenEach; ++i) {
        const qlonglong owed = storePayOut(worker, PaymentStateCode::PsComplete);
        const qlonglong inFlight = storePayOut(worker, PaymentStateCode::PsPaying);
        const qlonglong orderMissing = storePayOut(worker, PaymentStateCode::PsComplete);
        const qlonglong checked = storePlain(worker, SignedIn, PaymentStateCode::PsComplete);
        const qlonglong waiting = storePlain(worker, Held, PaymentStateCode::PsPrepared);
        const qlonglong ownWaiting = storePlain(worker, SignedIn, PaymentStateCode::PsStatus);
        const qlonglong receiptDue = storePlain(worker, SignedIn, PaymentStateCode::PsComplete);
        const qlonglong refused = storePlain(worker, SignedIn, PaymentStateCode::PsPayError);
        FiscalCheckOutcome check;
        check.ptId = checked;
        check.userId = SignedIn;
        check.state = FiscalCheckOutcome::Unknown;
        check.sessionNumber = 3;
        check.lastReceipt = 120 + i;
        if (owed <= 0 || inFlight <= 0 || orderMissing <= 0 || checked <= 0 || waiting <= 0 || ownWaiting <= 0
            || receiptDue <= 0 || refused <= 0 || !worker.registerPayOutCash(orderMissing, SignedIn)
            || !worker.keepFiscalCheck(check)
            || !exec(QStringLiteral("UPDATE payTransaction SET receiptDue = 1 WHERE userId = %1 AND ptId = %2")
                         .arg(SignedIn)
                         .arg(receiptDue))) {
            std::fprintf(stderr, "open rows not stored\n");
            return false;
        }
        open.payments << Key{SignedIn, owed, true} << Key{SignedIn, inFlight, true}
                      << Key{SignedIn, orderMissing, true} << Key{Held, waiting, true}
                      << Key{SignedIn, ownWaiting, true} << Key{SignedIn, receiptDue, true}
                      << Key{SignedIn, refused, true};
        open.checks << Key{SignedIn, checked, true};
    }
    QSqlQuery first(QSqlDatabase::database(QStringLiteral("base"), false));
    if (!first.exec(QStringLiteral("SELECT min(CASE WHEN toPay = 0 THEN rowid END), min(CASE WHEN toPay > 0 THEN "
                                   "rowid END) FROM payTransaction"))
        || !first.next() || !addHistory(first.value(0).toLongLong(), first.value(1).toLongLong())
        // The pay-outs in flight were sent by a run that has ended.
        || !exec(QStringLiteral("UPDATE payTransaction SET stateUpdate = datetime(stateUpdate, '-1 minutes') "
                                "WHERE stateId = 'PsPaying'"))) {
        std::fprintf(stderr, "history not stored\n");
        return false;
    }
    QSqlQuery counted(QSqlDatabase::database(QStringLiteral("base"), false));
    if (!counted.exec(QStringLiteral("SELECT count(*), sum(toPay = 0) FROM payTransaction")) || !counted.next())
        return false;
    open.stored = counted.value(0).toInt();
    open.payOuts = counted.value(1).toInt();
    worker.disconnectDB();
    return open.stored == Payments;
}

QString keyList(const QList<Key> &keys, bool withKind)
{
    QStringList rows;
    for (const Key &key : keys)
        rows << (withKind ? QStringLiteral("(%1, %2, %3)").arg(key.userId).arg(key.ptId).arg(key.isSale ? 1 : 0)
                          : QStringLiteral("(%1, %2)").arg(key.userId).arg(key.ptId));
    return rows.join(QStringLiteral(", "));
}

// Every value the notice reads of the rows it needs, read by their keys
// with one select of each table: the open pay-outs and the payments
// waiting for the held operator (with what a payment's look-up reads
// beside it: its repeat and its order), the open fiscal checks, the held
// operator's account and the provider that pays out. The rows read.
int bareSelect(const OpenRows &open)
{
    const QList<QPair<QString, QString>> selects = {
        {QStringLiteral("base"),
         QStringLiteral("WITH k(userId, ptId) AS (VALUES %1) SELECT p.ptId, p.providerId, p.data, p.attributes, "
                        "p.toPay, p.commission, p.postDate, p.stateUpdate, p.onlyCheck, p.fatalError, p.stateId, "
                        "p.errorMsg, p.userId, p.serverPtId, p.payResultCode, p.dealerToPay, p.dealerCommission, "
                        "p.hash, p.comment, r.parentPtId, r.parentUserId, p.cashHandedOut, p.receiptDue, o.printed FROM k "
                        "JOIN "
                        "payTransaction p ON p.userId = k.userId AND p.ptId = k.ptId LEFT JOIN repay r ON r.ptId = "
                        "p.ptId AND r.userId = p.userId LEFT JOIN payOutOrder o ON o.ptId = p.ptId AND o.userId = "
                        "p.userId")
             .arg(keyList(open.payments, false))},
        {QStringLiteral("base"),
         QStringLiteral("WITH k(userId, ptId, isSale) AS (VALUES %1) SELECT c.ptId, c.userId, c.isSale, c.state, "
                        "c.registerNumber, c.amountCents, c.sessionNumber, c.lastReceipt, c.cashBeforeCents, "
                        "c.seenSession, c.seenReceipt, c.seenCashCents FROM k JOIN fiscalOutcome c ON c.userId = "
                        "k.userId AND c.ptId = k.ptId AND c.isSale = k.isSale")
             .arg(keyList(open.checks, true))},
        {QStringLiteral("users"),
         QStringLiteral("SELECT userName, pointId, pointName, dealerId, dealerName, login, password, signType, "
                        "passPhrase, privateKey, publicKey, address, currencyId, active, hash, lastLogin FROM users "
                        "WHERE userId = %1")
             .arg(Held)},
        {QStringLiteral("static"), QStringLiteral("SELECT providerId, paySchema FROM providerPaySchemas WHERE "
                                                  "providerId = '%1'")
                                       .arg(PayOutProvider)}};
    int rows = 0;
    for (const auto &select : selects) {
        QSqlQuery query(QSqlDatabase::database(select.first, false));
        query.setForwardOnly(true);
        if (!query.exec(select.second))
            return -1;
        const int columns = query.record().count();
        while (query.next()) {
            for (int column = 0; column < columns; ++column)
                query.value(column);
            ++rows;
        }
    }
    return rows;
}

// What the notice shows, counted: its rows.
int refresh(PaymentRepository &repository)
{
    const OpenMatters matters = repository.openMatters();
    const QList<HeldOperator> held = repository.heldOperators();
    // The pay-outs in flight are the signed-in operator's own, left by the
    // run that sent them: told once more, by operator.
    const QList<PaymentsInFlight> inFlight = repository.paymentsInFlight();
    if (!matters.isRead() || held.size() != 1 || inFlight.size() != 1 || inFlight.first().count != OpenEach)
        return -1;
    return matters.cashNotHandedOut.size() + matters.cashMayBeOwed.size() + matters.orderNotPrinted.size()
           + matters.receiptNotPrinted.size() + matters.refusedCashOwed.size() + matters.fiscalChecks.size()
           + held.first().waitingPayments;
}

// Processor time of this thread, where all of the work runs, so that other
// processes on the machine do not count; in microseconds.
double cpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// Processor time of one call, in microseconds; `rows` what it answered.
double micros(const std::function<int()> &call, int &rows)
{
    const double started = cpuMicros();
    rows = call();
    return cpuMicros() - started;
}

// The median processor time of the call over a round, in microseconds; -1
// when it failed (answered -1).
double medianMicros(const std::function<int()> &call)
{
    std::vector<double> times;
    int rows = 0;
    for (int i = 0; i < Refreshes + 5; ++i) {
        const double time = micros(call, rows);
        if (rows < 0)
            return -1;
        // The first few warm the caches up.
        if (i >= 5)
            times.push_back(time);
    }
    return median(times);
}

// The parts of a refresh, each alone, in the order the refresh reads them:
// its name, and the call, answering the rows it read (-1 on a failure).
std::vector<std::pair<const char *, std::function<int()>>> refreshParts(SQLiteWrk &worker,
                                                                         PaymentRepository &repository)
{
    const auto payments = [](bool (SQLiteWrk::*read)(FindedPaymentList &), SQLiteWrk &worker) {
        return [read, &worker] {
            FindedPaymentList found;
            return (worker.*read)(found) ? found.size() : -1;
        };
    };
    return {{"pay-outs owed their cash or order", payments(&SQLiteWrk::openPayOuts, worker)},
            {"receipts due", payments(&SQLiteWrk::unprintedReceipts, worker)},
            {"returns due", payments(&SQLiteWrk::unprintedReturns, worker)},
            {"refused payments owed their cash", payments(&SQLiteWrk::refusedCashOwed, worker)},
            {"fiscal checks not settled",
             [&worker] {
                 QList<FiscalCheckOutcome> checks;
                 return worker.openFiscalChecks(checks) ? checks.size() : -1;
             }},
            {"operators held with their waiting payments",
             [&repository] { return repository.heldOperators().size(); }},
            {"other operators' payments in flight",
             [&repository] { return repository.paymentsInFlight().size(); }}};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietDebug);
    registerCommonMetaTypes();
    QTemporaryDir home;
    qputenv("TELLARY_HOME", home.path().toUtf8());
    const QString folder = home.filePath(QStringLiteral("history"));
    OpenRows open;
    if (!prepare(folder, open))
        return 1;

    SQLiteWrk worker;
    if (!connectWorker(worker, folder))
        return 1;
    worker.addCachedId(Held, RequestResultCode::AccessDenied);
    PaymentRepository repository(&worker);
    const int expected = open.payments.size() + open.checks.size() - OpenEach;
    // One after the other, so that both meet the machine as it is then.
    std::vector<double> notice, bare;
    int noticeRows = 0, bareRows = 0;
    for (int round = 0; round < Rounds; ++round) {
        std::vector<double> noticeTimes, bareTimes;
        for (int i = 0; i < Refreshes + 5; ++i) {
            const double noticeTime = micros([&repository] { return refresh(repository); }, noticeRows);
            const double bareTime = micros([&open] { return bareSelect(open); }, bareRows);
            // The first few warm the caches up.
            if (i < 5)
                continue;
            noticeTimes.push_back(noticeTime);
            bareTimes.push_back(bareTime);
        }
        notice.push_back(median(noticeTimes));
        bare.push_back(median(bareTimes));
    }
    // What each part costs alone, measured as the whole was; and today's
    // list, which the window reads at each refresh beside the notice.
    std::vector<std::pair<const char *, double>> partTimes;
    for (const auto &part : refreshParts(worker, repository)) {
        const double time = medianMicros(part.second);
        if (time < 0) {
            std::fprintf(stderr, "%s not read\n", part.first);
            return 1;
        }
        partTimes.emplace_back(part.first, time);
    }
    int listed = 0;
    const double listTime = medianMicros([&repository, &listed] {
        FindedPaymentList list;
        listed = repository.paymentStatusList(list) ? list.size() : -1;
        return listed;
    });
    worker.disconnectDB();
    // The bare select reads the open rows (the signed-in operator's waiting
    // payments among them: the notice counts only the held operator's), the
    // held operator and the pay-out provider.
    if (noticeRows != expected || bareRows != open.payments.size() + open.checks.size() + 2) {
        std::fprintf(stderr, "unexpected rows: the notice %d (of %d), the select %d\n", noticeRows, expected,
                     bareRows);
        return 1;
    }
    const double ratio = median(notice) / median(bare);
    std::printf("bare select of the notice's %d rows by their keys: %.0f us\n", bareRows, median(bare));
    std::printf("notice refresh among %d payments (%d pay-outs): %.0f us\n", open.stored, open.payOuts,
                median(notice));
    for (const auto &part : partTimes)
        std::printf("  of which %s: %.0f us\n", part.first, part.second);
    std::printf("beside it, today's list of the signed-in operator (%d rows): %.0f us\n", listed, listTime);
    std::printf("ratio: %.2f (goal <= 2)\n", ratio);
    return 0;
}
