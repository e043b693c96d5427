// Fiscal checks kept with their payment from before their close until the
// register confirmed the close, or the register they were printed on settled
// a close it did not confirm.
#include "cataloguesql.h"
#include "duedocuments.h"
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"

#include <common/enumkeys.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

using Outcome = FiscalCheckOutcome;

// Follows a fiscal check through the fiscalOutcome table. keepFiscalCheck stores it as under way
// or unknown; from there a confirmed close deletes the row and adds the fiscal record, a drop
// deletes it, or settleFiscalCheck gives it a final state and adjusts the fiscal record and the
// due document. Steps that change several tables share one transaction, which endTransaction
// commits or rolls back. The reads go through prepared statements kept per connection. The column
// order here is the one outcomeFrom reads by position, so both must change together.
const QString outcomeColumns = QStringLiteral(
    "ptId, userId, isSale, state, registerNumber, amountCents, sessionNumber, lastReceipt, cashBeforeCents, "
    "seenSession, seenReceipt, seenCashCents");

// This text is what the state column holds and what the WHERE clauses compare, so a changed key
// would no longer match rows already stored.
QString key(Outcome::State state)
{
    return EnumKeys::key(state);
}

// The query must stand on a row selected with outcomeColumns. A column that is null, such as a
// seen figure of a check not settled yet, reads as 0 or an empty text.
Outcome outcomeFrom(const QSqlQuery &query)
{
    Outcome outcome;
    outcome.ptId = query.value(0).toLongLong();
    outcome.userId = query.value(1).toInt();
    outcome.isSale = query.value(2).toInt() != 0;
    outcome.state = EnumKeys::fromKey<Outcome::State>(query.value(3).toString());
    outcome.registerNumber = query.value(4).toString();
    outcome.amountCents = query.value(5).toLongLong();
    outcome.sessionNumber = query.value(6).toInt();
    outcome.lastReceipt = query.value(7).toInt();
    outcome.cashBeforeCents = query.value(8).toLongLong();
    outcome.seenSession = query.value(9).toInt();
    outcome.seenReceipt = query.value(10).toInt();
    outcome.seenCashCents = query.value(11).toLongLong();
    return outcome;
}

// Commits what the transaction did, unless a step failed; a failure, of a
// step or of the commit, is logged and nothing is kept.
bool endTransaction(QSqlDatabase &db, QString failed, const char *signature)
{
    // Commits only when no step failed. A failed commit fills the same text and so takes the path
    // to the log and the rollback below.
    if (failed.isEmpty() && !db.commit())
        failed = QStringLiteral("Error commit: %1").arg(db.lastError().text());
    if (failed.isEmpty())
        return true;
    sqlLog.error(signature, failed);
    db.rollback();
    return false;
}

// The states settleFiscalCheck may write. Unsettled is one of them although openFiscalChecks still
// lists it: such a row can't be settled a second time, as the update there looks for under way and
// unknown only.
bool isSettlement(Outcome::State state)
{
    return state == Outcome::Issued || state == Outcome::NotIssued || state == Outcome::Unsettled;
}

// The states keepFiscalCheck may write, and the same two from which settleFiscalCheck can move a
// row on.
bool isKept(Outcome::State state)
{
    return state == Outcome::UnderWay || state == Outcome::Unknown;
}

} // namespace

// Replacing removes the old row of the same key altogether, so the seen figures and settleDate,
// which the statement does not name, fall back to their column defaults instead of surviving from
// an earlier check.
bool SQLiteWrk::keepFiscalCheck(const FiscalCheckOutcome &check)
{
    // A settled state must come from settleFiscalCheck, which also updates the fiscal record and
    // the due document; stored from here, it would skip both.
    if (!isKept(check.state)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Fiscal check of payment %1 cannot be kept as '%2'")
                                      .arg(check.ptId)
                                      .arg(key(check.state)));
        return false;
    }
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    // A fiscal copy of a check not issued may go unconfirmed in its turn:
    // the payment keeps the latest of each kind.
    const QString statement = QStringLiteral(
        "INSERT OR REPLACE INTO fiscalOutcome (ptId, userId, isSale, state, registerNumber, amountCents, "
        "sessionNumber, lastReceipt, cashBeforeCents, postDate) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, DATETIME('now','localtime'))");
    // A register that cannot tell its number is kept with an empty one.
    const QString registerNumber = check.registerNumber.isNull() ? QStringLiteral("") : check.registerNumber;
    if (!execPrepared(query, statement,
                      {check.ptId, check.userId, check.isSale ? 1 : 0, key(check.state), registerNumber,
                       check.amountCents, check.sessionNumber, check.lastReceipt, check.cashBeforeCents})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("\"%1\"\n%2").arg(driverError(query), statement));
        return false;
    }
    sqlLog.info(Q_FUNC_INFO, statement);
    return true;
}

// Under way counts as unknown here, because recordClosedFiscalCheck deletes that row once the
// close is confirmed: a row still there has no confirmed close.
bool SQLiteWrk::unknownFiscalChecks(QList<FiscalCheckOutcome> &checks)
{
    return fiscalChecksIn({Outcome::UnderWay, Outcome::Unknown}, checks);
}

// Adds the checks settled as Unsettled, whose row is final for settleFiscalCheck but whose result
// is still open.
bool SQLiteWrk::openFiscalChecks(QList<FiscalCheckOutcome> &checks)
{
    return fiscalChecksIn({Outcome::UnderWay, Outcome::Unknown, Outcome::Unsettled}, checks);
}

// Rows come in rowid order. The list is emptied first, so a failed read returns false with no rows
// rather than with those of an earlier call.
bool SQLiteWrk::fiscalChecksIn(const QList<FiscalCheckOutcome::State> &states, QList<FiscalCheckOutcome> &checks)
{
    checks.clear();
    QVariantList keys;
    for (const Outcome::State state : states)
        keys << key(state);
    // The text varies only with the number of states, so two states and three states each get one
    // prepared statement, used again whatever the states are.
    const QString statement = QStringLiteral("SELECT %1 FROM fiscalOutcome WHERE state IN (%2) ORDER BY rowid")
                                  .arg(outcomeColumns, CatalogueSql::placeholders(keys.size()));
    QString error;
    QSqlQuery *query = repeatedQuery(m_baseConnection, statement, keys, error);
    if (!query) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("\"%1\"\n%2").arg(error, statement));
        return false;
    }
    while (query->next())
        checks.append(outcomeFrom(*query));
    // The query belongs to the cache in m_repeatedQueries and must not be deleted here. Finishing
    // it ends the read, so that it does not stay open on the connection until the next use.
    query->finish();
    return true;
}

// Moves a waiting check to its final state. An issued sale also gets its fiscal record and has its
// receipt marked as out; an issued return only has its document marked as out; a check not issued
// has its document owed again; an unsettled one changes its state alone.
bool SQLiteWrk::settleFiscalCheck(const FiscalCheckOutcome &outcome)
{
    if (!isSettlement(outcome.state)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Fiscal check of payment %1 cannot be settled as '%2'")
                                      .arg(outcome.ptId)
                                      .arg(key(outcome.state)));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    QSqlQuery query(db);
    const QString settle = QStringLiteral(
        "UPDATE fiscalOutcome SET state=?, seenSession=?, seenReceipt=?, seenCashCents=?, "
        "settleDate=DATETIME('now','localtime') WHERE ptId=? AND userId=? AND isSale=? AND state IN (?, ?)");
    const QString record = QStringLiteral(
        "INSERT INTO fiscalPayment (ptId, userId, sessionNumber, documentNumber) VALUES (?, ?, ?, ?)");
    // The issued check came out: the document the customer takes is due no
    // more. A check not issued made nothing: its document is owed, whatever
    // was kept before.
    const QString printed = outcome.isSale ? DueDocuments::receiptCameOut() : DueDocuments::returnCameOut();
    const QString owed = outcome.isSale ? DueDocuments::receiptOwedAgain() : DueDocuments::returnOwedAgain();
    QString failed;
    // State, fiscal record and due document must change together: a check stored as issued without
    // its record could not be settled again to add it.
    if (!db.transaction()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error begin transaction: %1").arg(db.lastError().text()));
        return false;
    }
    // Each condition of this chain runs its statement, so a step starts only if those before it
    // succeeded, and the first failure stops the rest. The update matches only a check under way
    // or unknown; a second settlement therefore changes 0 rows, counts as a failure and is rolled
    // back before it could add another fiscal record.
    if (!execPrepared(query, settle,
                      {key(outcome.state), outcome.seenSession, outcome.seenReceipt, outcome.seenCashCents,
                       outcome.ptId, outcome.userId, outcome.isSale ? 1 : 0, key(Outcome::UnderWay),
                       key(Outcome::Unknown)}))
        failed = QStringLiteral("\"%1\"\n%2").arg(driverError(query), settle);
    else if (query.numRowsAffected() != 1)
        failed = QStringLiteral("Fiscal check of payment %1 is not waiting to be settled\n%2")
                     .arg(outcome.ptId)
                     .arg(settle);
    // A return stores no fiscal record.
    else if (outcome.state == Outcome::Issued && outcome.isSale
             && !execPrepared(query, record, {outcome.ptId, outcome.userId, outcome.seenSession, outcome.seenReceipt}))
        failed = QStringLiteral("\"%1\"\n%2").arg(driverError(query), record);
    else if (outcome.state == Outcome::Issued && !execPrepared(query, printed, {outcome.ptId, outcome.userId}))
        failed = QStringLiteral("\"%1\"\n%2").arg(driverError(query), printed);
    else if (outcome.state == Outcome::NotIssued && !execPrepared(query, owed, {outcome.ptId, outcome.userId}))
        failed = QStringLiteral("\"%1\"\n%2").arg(driverError(query), owed);
    if (!endTransaction(db, failed, Q_FUNC_INFO))
        return false;
    sqlLog.info(Q_FUNC_INFO, QStringLiteral("Fiscal check of payment %1 settled as '%2'.\n%3")
                                 .arg(outcome.ptId)
                                 .arg(key(outcome.state), settle));
    return true;
}

// The usual end of a check. The kept row goes and the fiscal record comes in one transaction, so a
// failure to store the record also brings the row back.
bool SQLiteWrk::recordClosedFiscalCheck(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber)
{
    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    QSqlQuery query(db);
    // Closed as it should, the check leaves its payment looking as any
    // other with its fiscal record.
    const QString drop =
        QStringLiteral("DELETE FROM fiscalOutcome WHERE ptId=? AND userId=? AND isSale=1 AND state=?");
    if (!db.transaction()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error begin transaction: %1").arg(db.lastError().text()));
        return false;
    }
    QString failed;
    // Finding no row to delete is no failure: the fiscal record is still added. A row already
    // marked unknown is not touched, as only the under-way state matches.
    if (!execPrepared(query, drop, {ptId, userId, key(Outcome::UnderWay)}))
        failed = QStringLiteral("\"%1\"\n%2").arg(driverError(query), drop);
    else if (!addFiscalPayment(ptId, userId, sessionNumber, documentNumber))
        failed = QStringLiteral("Fiscal record of payment %1 not stored").arg(ptId);
    if (!endTransaction(db, failed, Q_FUNC_INFO))
        return false;
    sqlLog.info(Q_FUNC_INFO, drop);
    return true;
}

// Takes back a check that is still under way. Unknown and settled rows stay, and true is returned
// even if nothing matched.
bool SQLiteWrk::dropFiscalCheck(qlonglong ptId, qint32 userId, bool isSale)
{
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement =
        QStringLiteral("DELETE FROM fiscalOutcome WHERE ptId=? AND userId=? AND isSale=? AND state=?");
    if (!execPrepared(query, statement, {ptId, userId, isSale ? 1 : 0, key(Outcome::UnderWay)})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("\"%1\"\n%2").arg(driverError(query), statement));
        return false;
    }
    sqlLog.info(Q_FUNC_INFO, statement);
    return true;
}

// A default outcome stands both for no row and for a failed read; only the log tells them apart.
FiscalCheckOutcome SQLiteWrk::fiscalCheckOutcome(qlonglong ptId, qint32 userId, bool isSale)
{
    // Asked for both checks of every payment of today's list at each
    // refresh of the main window.
    const QString statement =
        QStringLiteral("SELECT %1 FROM fiscalOutcome WHERE ptId=? AND userId=? AND isSale=?").arg(outcomeColumns);
    QString error;
    QSqlQuery *query = repeatedQuery(m_baseConnection, statement, {ptId, userId, isSale ? 1 : 0}, error);
    if (!query) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("\"%1\"\n%2").arg(error, statement));
        return {};
    }
    // The values are copied out before finish, after which the query no longer stands on a row.
    const Outcome outcome = query->next() ? outcomeFrom(*query) : Outcome();
    query->finish();
    return outcome;
}
