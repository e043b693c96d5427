// Payment states: the due payments of the handler's polling, state changes
// from the gateway's answers and the operator's resets.
#include "duedocuments.h"
#include "paymentxml.h"
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"
#include "storedamount.h"
#include "storeddatetime.h"

#include <common/customervalues.h>
#include <common/enumkeys.h>
#include <common/utillity.h>
#include <gatewire/paymentstatus.h>

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace {

// A payment whose state is final keeps its customer's values no longer than
// other values are kept.
void settleWhenFinal(qlonglong ptId, PaymentStateCode::CodeId state, qint32 userId)
{
    // Call this only once the new state is stored: after a rollback the payment would still be
    // under way and its values would already be settled.
    if (!PaymentStateCode::underWay().contains(state))
        CustomerValues::settlePayment(ptId, userId);
}

// A last change this far back makes a payment due at once in every polling
// window, an unreachable gateway's back-off included: the handler's next
// cycle sends it. stateUpdate is read for nothing but the polling.
const QString dueAtOnce = QStringLiteral("datetime('now','localtime','-2 minutes')");

// Gives the text under which a state stands in the stateId column; EnumKeys::fromKey turns it back
// when a row is read.
QString key(PaymentStateCode::CodeId state)
{
    return EnumKeys::key(state);
}

// One polling window: " (%1.stateId='<state>" followed by its tail, %1
// being the table's alias.
QString pollingWindow(PaymentStateCode::CodeId state, const QString &tail)
{
    // The tail has to begin with the quote that closes the state and end with the bracket that
    // closes the window. arg() replaces each %1 at once, and p must stay the alias that
    // getPayments gives the table.
    return (QStringLiteral(" (%1.stateId='") + key(state) + tail).arg(QStringLiteral("p"));
}

// Prepared payments: due when unchanged since stored; else 2 seconds after
// the last change while stored within 2 minutes, 1 minute after it later.
QString preparedWindow()
{
    // Stored at 12:00:00 and changed at 12:00:30, a payment is due again at 12:00:32. Changed at
    // 12:05:00, when it is older than two minutes, it waits until 12:06:00. The times are compared
    // as text, which works because the year-to-second format sorts in order of time.
    return pollingWindow(
        PaymentStateCode::PsPrepared,
        QStringLiteral("'   AND (   (%1.postDate = %1.stateUpdate)        OR (%1.postDate >= "
                       "datetime('now','localtime','-2 minutes') AND %1.stateUpdate <= "
                       "datetime('now','localtime','-2 seconds'))        OR (%1.postDate < "
                       "datetime('now','localtime','-2 minutes')  AND %1.stateUpdate <= "
                       "datetime('now','localtime','-1 minutes'))        ))"));
}

// Checked real payments. The 'localtime' modifier on the already local
// postDate shifts the first bound by the zone's offset from UTC.
QString checkedWindow()
{
    // onlyCheck=0 keeps a checked check-only payment out of the polling, so that it is not sent on
    // as a real one until resetOnlyCheck makes it real.
    return pollingWindow(PaymentStateCode::PsChecked,
                         QStringLiteral("' AND   %1.onlyCheck=0 AND   (%1.stateUpdate <= "
                                        "datetime(%1.postDate,'localtime','10 seconds')   OR %1.stateUpdate <= "
                                        "datetime('now','localtime','-1 minutes')) )"));
}

// Payments waiting for their final state: 1 minute after the last change,
// 20 seconds while stored within 2 minutes.
QString statusWindow()
{
    // Stored at 12:00:00 and changed at 12:00:10, a payment is asked for again at 12:00:30.
    // Changed at 12:05:00, it is asked for at 12:06:00.
    return pollingWindow(PaymentStateCode::PsStatus,
                         QStringLiteral("'  AND( (%1.stateUpdate <= datetime('now','localtime','-1 minutes'))        "
                                        "OR (%1.postDate >= datetime('now','localtime','-2 minutes') AND "
                                        "%1.stateUpdate <= datetime('now','localtime','-20 seconds')) ) )"));
}

QString placeholders(int count)
{
    // A count of 3 gives "?, ?, ?" and 0 gives an empty text; the callers come here with at least
    // one value.
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// A payment waiting for an unreachable gateway is tried again once a
// minute, whatever its window allows.
QString unreachedBackOff()
{
    // IS NOT also holds for a NULL result code, so a payment without one is not held back. With <>
    // the comparison would be NULL and the row would drop out.
    return QStringLiteral("   AND (p.payResultCode IS NOT '%1' OR p.stateUpdate <= "
                          "datetime('now','localtime','-1 minutes')) \n")
        .arg(EnumKeys::key(PaymentResultCode::GatewayUnreachable));
}

} // namespace

// Fills payments with what is due now and returns how many there are. For userId, -1 means the
// active operator, 0 all operators but the excluded ones, and another value just that operator.
// The result 0 stands for nothing due and for a failed query alike.
qint32 SQLiteWrk::getPayments(QList<Payment> &payments, int limit, qint32 userId)
{
    payments.clear();
    // Done before the select, so that a payment whose request was dropped can be picked up by the
    // same call. Its result is not needed: a failure is logged there, and the payments in the
    // other states are still read.
    ResetTransitionalStatuses();

    // The condition and its values are built side by side. These are the only placeholders of the
    // statement, so the values need no further ordering.
    QString userCondition;
    QVariantList userValues;
    if (userId == -1) {
        userCondition = QStringLiteral("p.userId=? AND \n");
        userValues.append(m_activeUserId);
    } else if (userId != 0) {
        userCondition = QStringLiteral("p.userId=? AND \n");
        userValues.append(userId);
    } else if (!m_excludedUsers.isEmpty()) {
        // The excluded operators are the keys of m_excludedUsers, hence one placeholder for each
        // entry.
        userCondition = QStringLiteral("p.userId NOT IN (%1) AND \n").arg(placeholders(m_excludedUsers.size()));
        for (auto excluded = m_excludedUsers.cbegin(); excluded != m_excludedUsers.cend(); ++excluded)
            userValues.append(excluded.key());
    }

    // The rows of updateMaxId are left out by their provider. A payment with 50 counted failures
    // drops out until fatalError is lowered, as resetPayments does. The brackets around the three
    // windows keep their OR from bypassing the conditions before them. Check-only payments come
    // first, then those unchanged for longest.
    const QString statement =
        QStringLiteral(" SELECT p.ptId, p.providerId, p.[data], p.toPay, p.commission, p.onlyCheck, p.stateId, \n"
                       " p.serverPtId, p.userId, p.dealerToPay, p.dealerCommission, p.hash, p.postDate, p.comment\n"
                       " FROM payTransaction p  WHERE ")
        + userCondition
        + QStringLiteral("       (p.providerId <> '____') \n   AND p.fatalError < 50 \n") + unreachedBackOff()
        + QStringLiteral("   AND (") + preparedWindow()
        + QStringLiteral("\n        OR ") + checkedWindow() + QStringLiteral("\n        OR ") + statusWindow()
        + QStringLiteral(")\n ORDER BY p.onlyCheck desc, p.stateUpdate, p.ptId");

    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    // The rows are read once from first to last, so Qt need not keep those already passed.
    query.setForwardOnly(true);
    if (!execPrepared(query, statement, userValues)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find payments (limit=%1): \"%2\"\n%3")
                                      .arg(QString::number(limit), driverError(query), statement));
        return 0;
    }

    // With a positive limit at most that many rows are read, a row that
    // fails its hash check included; 0 reads every row, a negative none.
    int counter = limit > 0 ? 0 : -1;
    // With a limit of 2 the counter goes 0, 1, 2 and the loop ends before a third row is fetched.
    // With 0 it stays at -1 and next() ends the loop; a limit of -1 equals it at once.
    while (counter != limit && query.next()) {
        if (limit > 0)
            ++counter;

        Payment payment;
        payment.ptId = query.value(0).toLongLong();
        payment.provider.providerId = query.value(1).toString();
        PaymentXml::dataFromXml(query.value(2).toString(), payment.provider.fields, payment.serviceFields);
        double toPay = 0;
        // When toPay is no number the commission is not read at all, which does no harm, as the
        // payment is then refused below.
        const bool read = storedAmount(query.value(3), toPay) && storedAmount(query.value(4), payment.commission);
        // Undoes the split made by insertPayment: 97 to pay and 3 commission give 100. The
        // rounding removes the binary remainder of the sum, so that the hash is checked against
        // the amount it was made from.
        payment.amount = Utillity::roundOur(toPay + payment.commission, 2);
        payment.onlyCheck = query.value(5).toInt() != 0;
        payment.stateId = EnumKeys::fromKey<PaymentStateCode::CodeId>(query.value(6).toString());
        payment.serverPtId = query.value(7).toLongLong();
        payment.userId = query.value(8).toInt();
        payment.hash = query.value(11).toString();
        payment.comment = query.value(13).toString();

        // The date is one of the values the hash was made from, so it has to be the stored one and
        // not the current time.
        const QDateTime postDate =
            storedDateTime(query.value(12));
        // An amount that could not be read is refused before its hash is looked at. Refused
        // payments are left out of the list and of the returned count.
        if (read && Utillity::paymentHashIsTrue(payment, postDate)) {
            payments.append(payment);
        } else if (!m_reportedHashFailures.contains(qMakePair(payment.userId, payment.ptId))) {
            // Its stored values were changed after it was stored, or cannot
            // be read: it is not sent, and support must hear of it (once per
            // run, as it stays due).
            m_reportedHashFailures.insert(qMakePair(payment.userId, payment.ptId));
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Payment %1 of user %2 %3: not sent")
                                          .arg(QString::number(payment.ptId), QString::number(payment.userId),
                                               read ? QStringLiteral("does not match its hash")
                                                    : QStringLiteral("holds an amount or commission that is no "
                                                                     "number")));
        }
    }
    return payments.size();
}

// Returns 1 with the payment filled in, or 0 with payment left as the caller passed it.
int SQLiteWrk::getNextPayment(Payment &payment, qint32 userId)
{
    QList<Payment> payments;
    const int count = getPayments(payments, 1, userId);
    if (count > 0)
        payment = payments.first();
    return count;
}

// Puts payments whose request was dropped back into the state they waited in before it, so that
// they are sent again. True means that the query ran, even if no row needed it.
bool SQLiteWrk::ResetTransitionalStatuses()
{
    // Due in this very sweep: they go when the notice of payments in flight
    // said they would.
    QVariantList values;
    // The states go back in pairs: checking to prepared, paying to checked, status checking to
    // status. The CASE has no ELSE and would set another state to NULL, so requestStates() must
    // not name a state beyond these three. stage(values) also appends the values its expression
    // binds.
    const QString statement =
        QStringLiteral("update payTransaction set stateId = case stateId when '%1' then '%2' when '%3' then '%4' "
                       "when '%5' then '%6' end, stateUpdate = %7 where stateId in (%8) and %9 in (%10);")
            .arg(key(PaymentStateCode::PsChecking), key(PaymentStateCode::PsPrepared),
                 key(PaymentStateCode::PsPaying), key(PaymentStateCode::PsChecked),
                 key(PaymentStateCode::PsStatusChecking), key(PaymentStateCode::PsStatus), dueAtOnce,
                 PaymentRequests::requestStates(), m_requests.stage(values), PaymentRequests::dropped());
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    if (!execPrepared(query, statement, values)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error resetting transitional statuses: \"%1\"\n%2")
                                      .arg(driverError(query), statement));
        return false;
    }
    return true;
}

// Marks the operator's payments with this run in codeHeldBy; releasePayments empties the mark
// again. The operator is taken as given, so -1 is not replaced by the active one.
void SQLiteWrk::holdPayments(qint32 userId, const QList<qlonglong> &ptIds)
{
    if (ptIds.isEmpty())
        return;
    // In the order of the placeholders: the run, the operator, then the numbers. The condition on
    // the state leaves out a payment whose request has been answered in the meantime.
    QVariantList values{m_requests.run(), userId};
    for (const qlonglong ptId : ptIds)
        values.append(ptId);
    // Stored at once: a run ended by a kill leaves them told as held too.
    const QString statement = QStringLiteral("UPDATE payTransaction SET codeHeldBy = ? WHERE userId = ? AND ptId "
                                             "IN (%1) AND stateId IN (%2)")
                                  .arg(placeholders(ptIds.size()), PaymentRequests::requestStates());
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    // The method has no result, so the log is the only sign of a failure.
    if (!execPrepared(query, statement, values)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error holding payments for the one-time code: \"%1\"\n%2")
                                      .arg(driverError(query), statement));
    }
}

// Ends the hold set by holdPayments. A payment that has left the request states meanwhile is not
// matched, and its last change is not dated anew.
void SQLiteWrk::releasePayments(qint32 userId, const QList<qlonglong> &ptIds)
{
    if (ptIds.isEmpty())
        return;
    // The operator comes first, as its placeholder stands before the list of numbers.
    QVariantList values{userId};
    for (const qlonglong ptId : ptIds)
        values.append(ptId);
    // Taken up now: the time without an answer counts from here.
    const QString statement =
        QStringLiteral("UPDATE payTransaction SET codeHeldBy = '', stateUpdate = datetime('now','localtime') WHERE "
                       "userId = ? AND ptId IN (%1) AND stateId IN (%2)")
            .arg(placeholders(ptIds.size()), PaymentRequests::requestStates());
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    if (!execPrepared(query, statement, values)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error dating released payments: \"%1\"\n%2")
                                      .arg(driverError(query), statement));
    }
}

// Gives one entry for each operator with real payments in a request, in order of the operator's
// number. On failure it returns false and leaves the list empty.
bool SQLiteWrk::paymentsInFlight(QList<PaymentsInFlight> &inFlight)
{
    inFlight.clear();
    // Those of a run that ended, or unanswered past the time-out, go again
    // at the first sweep once the last has been unanswered for long enough;
    // held ones once their request goes; those a run that ended held, at
    // the first sweep.
    QVariantList values;
    // The inner select works out the stage and the time of sending again for each payment, the
    // outer one adds them up. A comparison is 1 or 0 in SQLite, so sum() counts: two hanging
    // payments and one held give 2 and 1. The CASE is NULL for other stages, which max() skips, so
    // the latest time is that of the left or hanging ones. HAVING drops operators with none of
    // these stages.
    const QString statement =
        QStringLiteral("SELECT userId, sum(stage IN (%1)), max(CASE WHEN stage IN (%1) THEN againAt END), "
                       "sum(stage = '%2'), sum(stage = '%3') FROM (SELECT userId, %4 AS stage, %5 AS againAt "
                       "FROM payTransaction WHERE stateId IN (%6) AND onlyCheck=0 AND providerId <> '____') "
                       "GROUP BY userId HAVING sum(stage IN (%1, '%2', '%3')) > 0 ORDER BY userId")
            .arg(PaymentRequests::leftOrHanging(), PaymentRequests::heldStage(),
                 PaymentRequests::heldByEndedRunStage(), m_requests.stage(values), PaymentRequests::sentAgainAt(),
                 PaymentRequests::requestStates());
    QString error;
    QSqlQuery *query = repeatedQuery(m_baseConnection, statement, values, error);
    // A null pointer means that the query could not be run; the reason is then in error.
    if (!query) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error count payments in flight: \"%1\"\n%2").arg(error, statement));
        return false;
    }
    while (query->next()) {
        PaymentsInFlight entry;
        entry.userId = query->value(0).toInt();
        entry.count = query->value(1).toInt();
        // Without a left or hanging payment the time is NULL, so sentAgainAt keeps its initial
        // value.
        if (entry.count > 0)
            entry.sentAgainAt = storedDateTime(query->value(2));
        entry.held = query->value(3).toInt();
        entry.heldByEndedRun = query->value(4).toInt();
        inFlight.append(entry);
    }
    // Ends the read, since an unfinished SELECT would keep its lock on the SQLite database. The
    // query is not deleted here.
    query->finish();
    return true;
}

// Tells how far the request of one payment has come. A default PaymentInRequest is returned for a
// payment in no request, an unknown one and a failed query alike.
PaymentInRequest SQLiteWrk::paymentInRequest(const FindedPayment &payment)
{
    // Decided by the state the caller already has, which spares the query for a payment in no
    // request.
    if (!PaymentRequests::isRequestState(payment.stateId))
        return PaymentInRequest();
    QVariantList values;
    const QString statement = QStringLiteral("SELECT %1, %2 FROM payTransaction WHERE ptId = ? AND userId = ?")
                                  .arg(m_requests.stage(values), PaymentRequests::sentAgainAt());
    // Appended after the call of stage(), because its expression stands in the select list and its
    // values are bound before those of the WHERE clause.
    values << payment.ptId << payment.userId;
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    if (!execPrepared(query, statement, values)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error reading the request of payment %1: \"%2\"\n%3")
                                      .arg(QString::number(payment.ptId), driverError(query), statement));
        return PaymentInRequest();
    }
    if (!query.next())
        return PaymentInRequest();
    return PaymentRequests::read(query.value(0).toString(), storedDateTime(query.value(1)));
}

PaymentStateCode::CodeId SQLiteWrk::getPaymentState(qlonglong ptId, qint32 userId)
{
    // Stays empty when the query fails or the payment is unknown, so both give the state that
    // fromKey makes of an empty key; only the failure is logged.
    QString state;
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement = QStringLiteral("SELECT p.stateId FROM payTransaction p \n WHERE p.userId=? AND ptId=?");
    // This statement asks for the operator before the number, the other way round from most
    // queries here, and the values follow it.
    if (!execPrepared(query, statement, {userId == -1 ? m_activeUserId : userId, ptId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get state for payment %1: \"%2\"")
                                      .arg(QString::number(ptId), driverError(query)));
    } else if (query.next()) {
        state = query.value(0).toString();
    }
    return EnumKeys::fromKey<PaymentStateCode::CodeId>(state);
}

// Stores the new state with the result and message of the last attempt. RequestFailed adds 1 to
// fatalError, and at 50 getPayments stops offering the payment. True means that the statement ran;
// whether a row matched is not checked.
bool SQLiteWrk::changePaymentState(qlonglong ptId, PaymentStateCode::CodeId state,
                                   PaymentResultCode::CodeId resultCode, QString errorMessage, qint32 userId)
{
    // Each failed attempt counts towards the limit of polling.
    const QString statement =
        QStringLiteral("UPDATE payTransaction  SET stateId=:stateId, payResultCode=:payResultCode,  "
                       "stateUpdate=DATETIME('now','localtime'), errorMsg=:errorMsg, ")
        + DueDocuments::receiptMarkAsStateBecomes(QStringLiteral(":endState"))
        + (resultCode == PaymentResultCode::RequestFailed ? QStringLiteral(", fatalError=fatalError+1 ")
                                                          : QString())
        + QStringLiteral(" WHERE ptId=:ptId AND userId=:userId");
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const bool prepared = query.prepare(statement);
    query.bindValue(QStringLiteral(":stateId"), key(state));
    // The state is bound a second time for the receipt mark. In an UPDATE the expressions see the
    // row as it was before, so the mark could not take the new state from stateId.
    query.bindValue(QStringLiteral(":endState"), key(state));
    query.bindValue(QStringLiteral(":payResultCode"), EnumKeys::key(resultCode));
    query.bindValue(QStringLiteral(":errorMsg"), errorMessage);
    query.bindValue(QStringLiteral(":ptId"), ptId);
    query.bindValue(QStringLiteral(":userId"), userId == -1 ? m_activeUserId : userId);
    if (!prepared || !query.exec()) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error change payment state: \"%1\"\n%2").arg(driverError(query), statement));
        return false;
    }
    sqlLog.info(Q_FUNC_INFO, QStringLiteral("Set state '%1' for payment %2.\n%3")
                                 .arg(key(state), QString::number(ptId), statement));
    // After the update, so that the customer's values are settled for a state that is really
    // stored.
    settleWhenFinal(ptId, state, userId == -1 ? m_activeUserId : userId);
    return true;
}

// Reads the given columns of an operator's payments and calls row for each one found. Column 0 is
// the payment's number and the requested ones start at 1. Unknown numbers are passed over
// silently, and the rows need not come in the order of ptIds. When a later part fails, the rows of
// the earlier parts have already been handed over.
bool SQLiteWrk::readPaymentRows(qint32 userId, const QList<qlonglong> &ptIds, const QString &columns,
                                const std::function<void(const QSqlQuery &)> &row, const char *signature)
{
    // Well below the statement's limit of bound values.
    const int chunk = 500;
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    query.setForwardOnly(true);
    // 1200 numbers are read as 500, 500 and 200, each part binding one value more for the
    // operator. An empty list runs no query and counts as read.
    for (int from = 0; from < ptIds.size(); from += chunk) {
        const QList<qlonglong> part = ptIds.mid(from, chunk);
        QVariantList values{userId == -1 ? m_activeUserId : userId};
        for (const qlonglong ptId : part)
            values.append(ptId);
        // Built anew for each part, as the last one may have fewer placeholders.
        const QString statement = QStringLiteral("SELECT ptId, %1 FROM payTransaction WHERE userId = ? AND ptId IN (%2)")
                                      .arg(columns, placeholders(part.size()));
        if (!execPrepared(query, statement, values)) {
            sqlLog.error(signature, QStringLiteral("Error reading payments of user %1: \"%2\"\n%3")
                                        .arg(QString::number(userId), driverError(query), statement));
            return false;
        }
        while (query.next())
            row(query);
    }
    return true;
}

// Fills states by payment number. A number that is not stored gets no entry, so callers have to
// look whether one is there.
bool SQLiteWrk::readPaymentStates(qint32 userId, const QList<qlonglong> &ptIds,
                                  QHash<qlonglong, StoredState> &states)
{
    states.clear();
    // The order of the columns fixes the indexes in the callback: the state is value 1 and the
    // date value 2.
    const bool read = readPaymentRows(userId, ptIds, QStringLiteral("stateId, postDate"),
                                      [&states](const QSqlQuery &row) {
                                          StoredState stored;
                                          stored.state = EnumKeys::fromKey<PaymentStateCode::CodeId>(
                                              row.value(1).toString());
                                          stored.postDate = storedDateTime(row.value(2));
                                          states.insert(row.value(0).toLongLong(), stored);
                                      },
                                      Q_FUNC_INFO);
    // The parts read before the failure are dropped too, so that half an answer is not taken for
    // the whole.
    if (!read)
        states.clear();
    return read;
}

// Gives each payment of the list its own state, with one result and message for all. The changes
// are stored together or not at all.
bool SQLiteWrk::changePaymentStates(const QList<QPair<qlonglong, PaymentStateCode::CodeId>> &states,
                                    PaymentResultCode::CodeId resultCode, const QString &errorMessage,
                                    qint32 userId)
{
    if (states.isEmpty())
        return true;
    // As changePaymentState, for every payment of the list: a failed
    // attempt counts towards the limit of polling.
    const QString statement =
        QStringLiteral("UPDATE payTransaction  SET stateId=?, ")
        + DueDocuments::receiptMarkAsStateBecomes(QStringLiteral("?"))
        + QStringLiteral(", payResultCode=?, stateUpdate=DATETIME('now','localtime'), errorMsg=? ")
        + (resultCode == PaymentResultCode::RequestFailed ? QStringLiteral(", fatalError=fatalError+1 ")
                                                          : QString())
        + QStringLiteral(" WHERE ptId=? AND userId=?");
    // One list for each kind of value, all of the same length: execBatch runs the statement once
    // per payment and takes the entries with the same index from each list.
    QVariantList stateKeys, resultKeys, messages, ptIds, owners;
    QStringList numbers;
    for (const auto &state : states) {
        stateKeys.append(key(state.second));
        resultKeys.append(EnumKeys::key(resultCode));
        messages.append(errorMessage);
        ptIds.append(state.first);
        owners.append(userId == -1 ? m_activeUserId : userId);
        numbers.append(QStringLiteral("%1 '%2'").arg(state.first).arg(key(state.second)));
    }

    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    QSqlQuery query(db);
    const bool prepared = query.prepare(statement);
    // The order is that of the placeholders. stateKeys comes twice, once for stateId and once for
    // the receipt mark.
    for (const QVariantList &column : {stateKeys, stateKeys, resultKeys, messages, ptIds, owners})
        query.addBindValue(column);
    // Each step runs only if the one before it succeeded. Without the transaction, a failure at
    // the third payment would leave the first two changed.
    if (!prepared || !db.transaction() || !query.execBatch() || !db.commit()) {
        // A failed statement leaves its error in the query, a failed begin or commit in the
        // connection.
        const QString error = query.lastError().isValid() ? driverError(query) : db.lastError().text();
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error change payment states: \"%1\"\n%2").arg(error, statement));
        db.rollback();
        return false;
    }
    sqlLog.info(Q_FUNC_INFO,
                QStringLiteral("Set states for payments %1.\n%2").arg(numbers.join(QStringLiteral(", ")), statement));
    // Only after the commit: a rolled back payment is still under way and its values have to stay
    // held.
    for (const auto &state : states)
        settleWhenFinal(state.first, state.second, userId == -1 ? m_activeUserId : userId);
    return true;
}

bool SQLiteWrk::retryUnreachedPayments()
{
    // The operator 0 means all operators here.
    return makeDueAtOnce(PaymentResultCode::GatewayUnreachable, 0, Q_FUNC_INFO);
}

bool SQLiteWrk::retryRefusedPayments(qint32 userId)
{
    // 0 is refused with false, because makeDueAtOnce would take it for all operators.
    return userId != 0 && makeDueAtOnce(PaymentResultCode::RequestFailed, userId, Q_FUNC_INFO);
}

// Dates back the last change of waiting payments whose last attempt ended with lastResult, so that
// the next polling finds them due. Payments in a request are not touched. fatalError is left
// alone, so a payment that has reached 50 failures stays out of the polling.
bool SQLiteWrk::makeDueAtOnce(PaymentResultCode::CodeId lastResult, qint32 userId, const char *signature)
{
    QString statement = QStringLiteral("UPDATE payTransaction SET stateUpdate = %1 WHERE payResultCode = ? AND "
                                       "stateId IN ('%2', '%3', '%4')")
                            .arg(dueAtOnce, key(PaymentStateCode::PsPrepared), key(PaymentStateCode::PsChecked),
                                 key(PaymentStateCode::PsStatus));
    // The result code is bound first; the operator's condition is added at the end of the
    // statement and its value at the end of the list.
    QVariantList values{EnumKeys::key(lastResult)};
    if (userId != 0) {
        statement += QStringLiteral(" AND userId = ?");
        values.append(userId);
    }
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    if (!execPrepared(query, statement, values)) {
        sqlLog.error(signature,
                     QStringLiteral("Error making payments due: \"%1\"\n%2").arg(driverError(query), statement));
        return false;
    }
    // The row count goes only into the log; no payment found is a success too.
    sqlLog.info(signature, QStringLiteral("Payments whose last attempt ended %1 are due%2: %3")
                               .arg(EnumKeys::key(lastResult),
                                    userId != 0 ? QStringLiteral(" for user %1").arg(userId) : QString(),
                                    QString::number(query.numRowsAffected())));
    return true;
}

// Stores the gateway's answers for payments of one operator in a single transaction: the stored
// attributes are read first, merged with the answers, and written back with the new states. An
// empty list returns false, unlike in changePaymentStates.
bool SQLiteWrk::processPaymentStatuses(QList<PaymentStatus> &statuses, qint32 userId)
{
    if (statuses.isEmpty())
        return false;

    const qint32 owner = userId == -1 ? m_activeUserId : userId;
    // The stored attributes of the payments whose answer carries parameters,
    // read at once; an answer without any leaves them as they are. Not read,
    // they count as none, as for a payment stored without.
    QList<qlonglong> withParameters;
    // Only these payments need their stored attributes, which keeps the read small when most
    // answers carry no parameters.
    for (const PaymentStatus &status : qAsConst(statuses)) {
        if (!status.parameters.isEmpty())
            withParameters.append(status.ptId);
    }
    QHash<qlonglong, QString> storedAttributes;
    // The result is not checked. Where nothing was read, value() below gives an empty text and the
    // merge starts from that.
    readPaymentRows(owner, withParameters, QStringLiteral("attributes"),
                    [&storedAttributes](const QSqlQuery &row) {
                        storedAttributes.insert(row.value(0).toLongLong(), row.value(1).toString());
                    },
                    Q_FUNC_INFO);

    // Parallel lists again: each answer adds one entry to every list, an answer without parameters
    // included, or the later entries would go to the wrong payments.
    QVariantList states, attributes, serverPtIds, resultCodes, errorMessages, fatalFlags, ptIds, owners;
    for (const PaymentStatus &status : qAsConst(statuses)) {
        if (status.parameters.isEmpty()) {
            // A null string is bound as NULL, and coalesce(?, attributes) in the statement then
            // keeps what is stored.
            attributes.append(QVariant(QVariant::String));
        } else {
            // The answer's parameters update the stored ones by name; new
            // names are appended.
            AttributeList merged = PaymentXml::attributesFromXml(storedAttributes.value(status.ptId));
            // Taken before the merge, so that names are looked up among the stored attributes
            // only. With A=1 and B=2 stored, an answer of B=5 and C=7 gives A=1, B=5 and C=7. A
            // new name that comes twice in one answer is appended twice.
            const int storedCount = merged.size();
            for (const Attribute &parameter : status.parameters) {
                int index = 0;
                while (index < storedCount && merged.at(index).name != parameter.name)
                    ++index;
                if (index < storedCount)
                    merged[index].value = parameter.value;
                else
                    merged.append(parameter);
            }
            attributes.append(PaymentXml::attributesToXml(merged));
        }

        states.append(key(status.state.code));
        serverPtIds.append(status.serverPtId);
        resultCodes.append(EnumKeys::key(status.result.code));
        errorMessages.append(status.getStateDescr());
        // Sets the count instead of raising it: an answer from the gateway ends the row of failed
        // attempts, so 49 becomes 0, or 1 when the result is fatal.
        fatalFlags.append(status.result.fatal ? 1 : 0);
        ptIds.append(status.ptId);
        owners.append(owner);
    }

    // A payment the operator deleted keeps its state whatever the gateway says.
    const QString statement =
        QStringLiteral("UPDATE payTransaction SET stateId=?, %1, stateUpdate=DATETIME('now','localtime'), "
                       "attributes=coalesce(?, attributes), serverPtId=?, payResultCode=?, errorMsg=?, fatalError=?  WHERE ptId=? AND "
                       "userId=? AND stateId <> '%2'")
            .arg(DueDocuments::receiptMarkAsStateBecomes(QStringLiteral("?")), key(PaymentStateCode::PsDeleted));
    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    QSqlQuery query(db);
    const bool prepared = query.prepare(statement);
    // In the order of the nine placeholders. The states come twice, for stateId and for the
    // receipt mark, and the number and operator last, for the WHERE clause.
    for (const QVariantList &column : {states, states, attributes, serverPtIds, resultCodes, errorMessages, fatalFlags,
                                       ptIds, owners})
        query.addBindValue(column);
    // The commit is left out of this condition and has its own branch below, so the success of the
    // batch is logged before the commit is tried.
    if (!prepared || !db.transaction() || !query.execBatch()) {
        const QString error = query.lastError().isValid() ? driverError(query) : db.lastError().text();
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error batch change payment state:\"%1\"\n%2").arg(error, statement));
        db.rollback();
        return false;
    }
    sqlLog.info(Q_FUNC_INFO, QStringLiteral("Batch change payment state:\n") + statement);
    if (!db.commit()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error batch change payment state:\"%1\"\n%2")
                                      .arg(db.lastError().text(), statement));
        db.rollback();
        return false;
    }
    // Reached only when the commit went through, so no values are settled for a state that was
    // rolled back.
    for (const PaymentStatus &status : qAsConst(statuses))
        settleWhenFinal(status.ptId, status.state.code, owner);
    return true;
}

// Makes payments due again at the operator's wish. An empty ptIds takes every payment and userId 0
// every operator; both conditions narrow the choice when given. The three updates are committed
// only if none of them failed.
bool SQLiteWrk::resetPayments(QList<qlonglong> ptIds, qint32 userId)
{
    // A request held or on its way is never doubled: only a payment in none,
    // or whose request hangs, is taken up.
    QVariantList values;
    // The stage expression stands first among the conditions, so its values come first in the
    // list. Numbers and operator follow in the order in which their conditions are added; a new
    // condition must keep the two in step.
    QString conditions = QStringLiteral(" AND %1 IN (%2) ").arg(m_requests.stage(values),
                                                                PaymentRequests::notInRequest());
    if (!ptIds.isEmpty()) {
        conditions += QStringLiteral(" AND ptId IN (%1) ").arg(placeholders(ptIds.size()));
        for (const qlonglong ptId : qAsConst(ptIds))
            values.append(ptId);
    }
    if (userId != 0) {
        conditions += QStringLiteral(" AND userId = ?");
        values.append(userId == -1 ? m_activeUserId : userId);
    }

    // Due at once, the error count cleared.
    const QString tail = QStringLiteral("',  stateUpdate = ") + dueAtOnce
                         + QStringLiteral(", fatalError = 0  WHERE stateId IN ('%1','%2') ");
    // One of the three updates: the waiting state to set, the request state it is taken back from,
    // an additional condition and the text logged on failure.
    struct Reset {
        PaymentStateCode::CodeId target;
        PaymentStateCode::CodeId transitional;
        QString extra;
        QString failure;
    };
    // The same pairs of states as in ResetTransitionalStatuses. Check-only payments are left out
    // of the second one, as checkedWindow does not poll them either.
    const Reset resets[] = {
        {PaymentStateCode::PsPrepared, PaymentStateCode::PsChecking, QString(),
         QStringLiteral("Error reset checking payments : \"%1\"\n%2")},
        {PaymentStateCode::PsChecked, PaymentStateCode::PsPaying, QStringLiteral(" AND onlyCheck=0 "),
         QStringLiteral("Error reset paying payments : \"%1\"\n%2")},
        {PaymentStateCode::PsStatus, PaymentStateCode::PsStatusChecking, QString(),
         QStringLiteral("Error reset status payments : \"%1\"\n%2")},
    };

    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    bool success = db.transaction();
    // Goes on after a failure, so that each failing statement is logged; success then stays false
    // and leads to the rollback.
    for (const Reset &reset : resets) {
        // The WHERE clause names the target state as well, so a payment already waiting there is
        // made due and loses its error count too. The conditions are added after arg(), which
        // therefore works on the tail alone.
        const QString statement = QStringLiteral("UPDATE payTransaction SET  stateId = '") + key(reset.target)
                                  + tail.arg(key(reset.target), key(reset.transitional)) + reset.extra + conditions;
        QSqlQuery query(db);
        if (!execPrepared(query, statement, values)) {
            sqlLog.error(Q_FUNC_INFO, reset.failure.arg(driverError(query), statement));
            success = false;
        }
    }
    if (success && db.commit())
        return true;
    db.rollback();
    return false;
}

// Turns a stored check-only payment into a real one and registers its cash in the same
// transaction. The operator is used as given. A payment that is already real, or unknown, changes
// nothing and returns true.
bool SQLiteWrk::resetOnlyCheck(qlonglong ptId, qint32 userId, bool receiptDue)
{
    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    if (!db.transaction()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("ERROR setting onlyCheck to 0 for payment with id = %1 and userid = %2")
                                      .arg(QString::number(ptId), QString::number(userId)));
        return false;
    }

    // Only a payment that is still check-only becomes real: its cash is
    // registered once, and its receipt is due from now on.
    QSqlQuery reset(db);
    // The condition onlyCheck<>0 makes a second call match no row, so the cash below is not
    // registered twice.
    const QString resetStatement = QStringLiteral(
        "UPDATE payTransaction SET onlyCheck=0, receiptDue=? WHERE ptId = ? AND userId = ? AND onlyCheck<>0");
    if (!execPrepared(reset, resetStatement, {receiptDue ? 1 : 0, ptId, userId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("ERROR setting onlyCheck to 0 for payment with id = %1 and userid = %2")
                                      .arg(QString::number(ptId), QString::number(userId)));
        db.rollback();
        return false;
    }
    sqlLog.info(Q_FUNC_INFO, QStringLiteral("Reset onlyCheck to 0 for payment with id = %1 and userId = %2")
                                 .arg(QString::number(ptId), QString::number(userId)));

    // numRowsAffected() tells whether this call made the payment real; otherwise the transaction
    // is committed without any change.
    if (reset.numRowsAffected() > 0) {
        // The cash box is kept in the dealer currency: the dealer amounts
        // stored with the payment, as its store would have registered them.
        // A repeat brings no cash, and a pay-out's cash leaves the box only
        // once the gateway has paid it (registerPayOutCash).
        QSqlQuery details(db);
        const QString detailsStatement =
            QStringLiteral("SELECT data, providerId, dealerToPay, dealerCommission \n FROM payTransaction WHERE "
                           "ptId = ? AND userId = ? AND ptId NOT IN (SELECT ptId FROM repay WHERE userId=?)");
        // The operator is bound twice, once for the payment and once for the list of its repeats
        // in repay.
        if (!execPrepared(details, detailsStatement, {ptId, userId, userId})) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Not find details for payment with id = %1 and userId = %2")
                                          .arg(QString::number(ptId), QString::number(userId)));
            db.rollback();
            return false;
        }
        // No row here means that the payment is a repeat, and it becomes real without a cash
        // movement.
        if (details.next()) {
            FieldShortInfoList fields;
            FieldShortInfoList serviceFields;
            // Only the service fields are passed on to the cash movement; the provider's fields
            // come along because both are stored in one text.
            PaymentXml::dataFromXml(details.value(0).toString(), fields, serviceFields);
            const QString providerId = details.value(1).toString();
            // No cash moves on an amount not read, and the payment stays
            // check-only.
            double toPay = 0;
            double commission = 0;
            const bool read = storedAmount(details.value(2), toPay) && storedAmount(details.value(3), commission);
            // toPay and commission add up to the whole dealer amount that insertPayment registers:
            // 97 and 3 give 100. A pay-out is tested first, so neither an unreadable amount nor a
            // cash movement can stop it here.
            if (!isPayOutProvider(providerId)
                && (!read
                    || !registerCashForPayment(ptId, Utillity::roundOur(toPay + commission, 2), providerId,
                                               serviceFields, userId))) {
                sqlLog.error(Q_FUNC_INFO,
                             QStringLiteral("Cash movement refused for payment with id = %1 and userId = %2%3: "
                                            "the payment stays check-only")
                                 .arg(QString::number(ptId), QString::number(userId),
                                      read ? QString()
                                           : QStringLiteral(", its amount '%1' or commission '%2' is no number")
                                                 .arg(details.value(2).toString(), details.value(3).toString())));
                // Takes back the update of onlyCheck as well, so that the call can be repeated
                // later.
                db.rollback();
                return false;
            }
        }
    }

    // Until this commit neither the cleared check-only mark nor the receipt due is final; if it
    // fails, the rollback restores both.
    if (!db.commit()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("ERROR setting onlyCheck to 0 for payment with id = %1 and userid = %2")
                                      .arg(QString::number(ptId), QString::number(userId)));
        db.rollback();
        return false;
    }
    return true;
}
