// Payment look-up: the history, receipts, repeats and the payments the
// gateway knows but the point has not registered as paid.
#include "cataloguesql.h"
#include "duedocuments.h"
#include "paymentxml.h"
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"
#include "storedamount.h"
#include "storeddatetime.h"

#include <common/enumkeys.h>
#include <common/utillity.h>
#include <gatewire/paymentstatus.h>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The columns the look-ups select, in this order; joined with the payment's
// parent when it repeats or returns another payment.
const QString lookupStatement = QStringLiteral(
    "SELECT p.ptId, p.providerId, p.[data], p.attributes, p.toPay, p.commission,  p.postDate, p.stateUpdate, "
    "p.onlyCheck, p.fatalError, p.stateId, p.errorMsg,  p.userId, p.serverPtId, p.payResultCode, p.dealerToPay, "
    "p.dealerCommission, p.hash,  p.comment, repay.parentPtId, repay.parentUserId, p.cashHandedOut, "
    "(SELECT o.printed FROM payOutOrder o WHERE o.ptId = p.ptId AND o.userId = p.userId), p.receiptDue "
    "FROM payTransaction p LEFT JOIN repay on (p.ptId = repay.ptId and p.userId = repay.userId)  WHERE ");

// A payment the gateway refused for good whose cash was taken (a pay-out's
// own amount is 0) and that is neither returned to the customer (its state
// says so) nor repeated: the customer's money is owed. Its terms are those
// of the index of refused payments.
const QString refusedCashOwedPayment = QStringLiteral(
    "p.stateId IN ('PsPayError', 'PsCheckError') AND p.onlyCheck=0 AND p.toPay>0 AND p.repeated=0");

// The bound values of a look-up: the operator first, unless `userId` is 0
// (any operator; -1 is the active one), then `rest`.
QVariantList ownerFirst(qint32 userId, qint32 activeUserId, const QVariantList &rest = QVariantList())
{
    // The statement must hold its operator mark exactly when userId is not 0, and before the other
    // marks. With active operator 7 and rest {55}, userId -1 gives {7, 55}, userId 3 gives {3, 55}
    // and userId 0 gives {55}.
    if (userId == 0)
        return rest;
    return QVariantList{userId == -1 ? activeUserId : userId} + rest;
}

// The states as a list of quoted key texts for an IN list.
QString stateList(const QList<PaymentStateCode::CodeId> &states)
{
    // PsPayError and PsCheckError become 'PsPayError', 'PsCheckError'. The keys go into the
    // statement text itself, so they take no bound value and don't shift the order of the marks.
    QStringList keys;
    for (const PaymentStateCode::CodeId state : states)
        keys.append(QStringLiteral("'%1'").arg(EnumKeys::key(state)));
    return keys.join(QStringLiteral(", "));
}

} // namespace

// Reads the columns by their position in lookupStatement: a column added there anywhere but at the
// end shifts the numbers here. It does not compare the hash or look up whether the provider is a
// pay-out; callers do that where they need it.
FindedPayment SQLiteWrk::paymentFromRow(const QSqlQuery &query)
{
    FindedPayment payment;
    payment.ptId = query.value(0).toLongLong();
    payment.providerId = query.value(1).toString().trimmed();
    const QString data = query.value(2).toString();
    if (!data.isEmpty())
        PaymentXml::dataFromXml(data, payment.fields, payment.serviceFields);
    // The title is stored among the service fields and moved out of them, so it does not show up
    // twice. Taking it out shifts the later indexes, and the loop ends right there.
    for (int i = 0; i < payment.serviceFields.size(); ++i) {
        if (payment.serviceFields.at(i).name == QLatin1String("providerTitle")) {
            payment.providerTitle = payment.serviceFields.takeAt(i).value;
            break;
        }
    }
    const QString attributes = query.value(3).toString();
    if (!attributes.isEmpty())
        payment.attributes = PaymentXml::attributesFromXml(attributes);
    payment.postDate = storedDateTime(query.value(6));
    payment.stateUpdate = storedDateTime(query.value(7));
    payment.onlyCheck = query.value(8).toInt() != 0;
    // The fatalError column holds a count, not a flag: 0 gives no fatal error, 3 gives three
    // failed attempts and a fatal error. waitingPaymentCounts compares the same column with
    // MaxFailedAttempts.
    payment.failedAttempts = query.value(9).toInt();
    payment.fatalError = payment.failedAttempts != 0;
    payment.stateId = EnumKeys::fromKey<PaymentStateCode::CodeId>(query.value(10).toString());
    payment.errorMsg = query.value(11).toString();
    payment.userId = query.value(12).toInt();
    payment.serverPtId = query.value(13).toLongLong();
    payment.payResultCode = EnumKeys::fromKey<PaymentResultCode::CodeId>(query.value(14).toString());
    payment.hash = query.value(17).toString();
    payment.comment = query.value(18).toString();
    // Without a row in repay the left join gives nulls, which read as 0: the payment has no
    // parent.
    payment.parentPtId = query.value(19).toLongLong();
    payment.parentUserId = query.value(20).toInt();
    payment.cashHandedOut = query.value(21).toInt() != 0;
    // Three cases: null means that the payment has no pay-out order and leaves the default, 0 is
    // an order not printed yet, any other number a printed one.
    if (!query.value(22).isNull())
        payment.cashOutOrder = query.value(22).toInt() != 0 ? FindedPayment::CashOutOrder::Printed
                                                            : FindedPayment::CashOutOrder::NotPrinted;
    payment.receiptDue = query.value(23).toInt() != 0;
    // A figure that is no number is told so, never taken for 0.
    payment.amountRead =
        storedAmount(query.value(4), payment.toPay) && storedAmount(query.value(15), payment.dealerToPay);
    payment.commissionRead =
        storedAmount(query.value(5), payment.commission) && storedAmount(query.value(16), payment.dealerCommission);
    // The raw texts are logged, because the converted figures no longer show what was stored.
    if (!payment.figuresRead())
        reportUnreadFigure(payment, QStringLiteral("amount '%1' (dealer '%2'), commission '%3' (dealer '%4')")
                                        .arg(query.value(4).toString(), query.value(15).toString(),
                                             query.value(5).toString(), query.value(16).toString()));
    return payment;
}

// The sum to hand out comes from the service fields, since a pay-out's own amount is 0. If it is
// missing, the payment counts as one whose amount could not be read, even though its stored
// columns were fine.
void SQLiteWrk::markPayOut(FindedPayment &payment)
{
    payment.payOut = true;
    if (!payOutAmount(payment.serviceFields, payment.payOutAmount)) {
        payment.amountRead = false;
        reportUnreadFigure(payment, QStringLiteral("no amount to hand out"));
    }
}

// Remembered by operator and payment number, since the number alone may occur under several
// operators. A payment is reported once whatever the reason: after an unreadable commission, a
// missing pay-out amount of the same payment is not logged as well.
void SQLiteWrk::reportUnreadFigure(const FindedPayment &payment, const QString &stored)
{
    // The lists are read again every few seconds: support hears of it once
    // per run, as it stays.
    if (m_reportedUnreadFigures.contains(qMakePair(payment.userId, payment.ptId)))
        return;
    m_reportedUnreadFigures.insert(qMakePair(payment.userId, payment.ptId));
    sqlLog.error(Q_FUNC_INFO, QStringLiteral("Payment %1 of user %2 holds a figure that is no number: %3")
                                  .arg(payment.ptId)
                                  .arg(payment.userId)
                                  .arg(stored));
}

// An empty payment stands for not found, a failed read and a hash that does not match alike;
// callers here recognise it by its empty providerId. With userId 0 the operator is left open and
// the first row with that number is taken.
FindedPayment SQLiteWrk::findPaymentById(qlonglong ptId, qint32 userId)
{
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    // The operator's mark comes before the payment's, the order in which ownerFirst lists the
    // values.
    const QString statement =
        lookupStatement + (userId != 0 ? QStringLiteral(" p.userId=? AND ") : QString()) + QStringLiteral(" p.ptId=?");
    if (!execPrepared(query, statement, ownerFirst(userId, m_activeUserId, {ptId}))) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find payment by Id=%1: \"%2\"")
                                      .arg(QString::number(ptId), driverError(query)));
        return FindedPayment();
    }
    if (!query.next())
        return FindedPayment();
    // A payment whose stored values no longer match its hash is not shown.
    FindedPayment payment = paymentFromRow(query);
    // findPaymentByStatus and getNotRegisteredPayments fetch each payment through this method, so
    // one that fails here is missing from their lists too.
    if (!Utillity::paymentHashIsTrue(payment))
        return FindedPayment();
    describePayOut(payment);
    return payment;
}

// For rows of any provider. openPayOuts calls markPayOut directly, because its statement already
// selects pay-out providers only.
void SQLiteWrk::describePayOut(FindedPayment &payment)
{
    if (isPayOutProvider(payment.providerId))
        markPayOut(payment);
}

// Finds the pay-outs that still need something done: cash to hand over or an order to print. With
// no pay-out providers the empty list is a good answer; without the provider list nothing can be
// told, so that is a failure.
bool SQLiteWrk::openPayOuts(FindedPaymentList &payOuts)
{
    payOuts.clear();
    QStringList providers;
    if (!payOutProviders(providers))
        return false;
    if (providers.isEmpty())
        return true;

    // Either side read by an index of the open rows alone. The cash still
    // in the box: a pay-out's own amount is 0; sent and not final yet, or
    // paid. The order: its row, made with the cash-out, still says not
    // printed. The providers are compared row by row ("+"): their index
    // would read every pay-out ever taken.
    const QList<PaymentStateCode::CodeId> cashStates = PaymentStateCode::underWay() << PaymentStateCode::PsComplete;
    // The two sides are joined by OR in one WHERE, so a pay-out with both cash and order open
    // comes once. The states are written into the text and the providers bound, one mark each, so
    // a new statement is prepared only when the number of providers changes.
    const QString statement =
        lookupStatement
        + QStringLiteral(" ((p.toPay = 0 AND p.cashHandedOut = 0 AND p.stateId IN (%1) AND p.onlyCheck = 0) OR "
                         "(p.userId, p.ptId) IN (SELECT o.userId, o.ptId FROM payOutOrder o WHERE o.printed = 0)) "
                         "AND +p.providerId IN (%2) ORDER BY p.postDate, p.ptId")
              .arg(stateList(cashStates), CatalogueSql::placeholders(providers.size()));
    QVariantList values;
    for (const QString &provider : qAsConst(providers))
        values.append(provider);
    QString error;
    QSqlQuery *query = repeatedQuery(m_baseConnection, statement, values, error);
    if (!query) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find open pay-outs: \"%1\"\n%2").arg(error, statement));
        return false;
    }
    // The query is the cached one itself: running the same statement again inside this loop would
    // restart it under the loop.
    while (query->next()) {
        payOuts.append(paymentFromRow(*query));
        // Marked after it was appended, so that the changes land in the list's own copy.
        markPayOut(payOuts.last());
    }
    query->finish();
    return true;
}

// paymentFromRow does not set the flag, as no column holds it: it follows from the condition the
// rows were selected by.
bool SQLiteWrk::unprintedReceipts(FindedPaymentList &payments)
{
    if (!paymentsWhere(DueDocuments::receiptDueToPrint(), payments, Q_FUNC_INFO))
        return false;
    for (FindedPayment &payment : payments)
        payment.receiptNotPrinted = true;
    return true;
}

// Uses the condition of unprintedReceipts, so that a single payment and the list are judged alike.
// A failed read also gives false.
bool SQLiteWrk::isReceiptNotPrinted(qlonglong ptId, qint32 userId)
{
    return isPaymentWhere(ptId, userId, DueDocuments::receiptDueToPrint(), Q_FUNC_INFO);
}

// The counterpart of unprintedReceipts for return documents, with a flag of its own, so that a
// payment can be told to lack one, the other or both.
bool SQLiteWrk::unprintedReturns(FindedPaymentList &payments)
{
    if (!paymentsWhere(DueDocuments::returnDueToPrint(), payments, Q_FUNC_INFO))
        return false;
    for (FindedPayment &payment : payments)
        payment.returnNotPrinted = true;
    return true;
}

bool SQLiteWrk::isReturnNotPrinted(qlonglong ptId, qint32 userId)
{
    return isPaymentWhere(ptId, userId, DueDocuments::returnDueToPrint(), Q_FUNC_INFO);
}

// The condition names no operator, so payments of all operators are listed, oldest first.
bool SQLiteWrk::refusedCashOwed(FindedPaymentList &payments)
{
    return paymentsWhere(refusedCashOwedPayment, payments, Q_FUNC_INFO);
}

// Shares its condition with refusedCashOwed; a change to that text changes both answers together.
bool SQLiteWrk::isRefusedCashOwed(qlonglong ptId, qint32 userId)
{
    return isPaymentWhere(ptId, userId, refusedCashOwedPayment, Q_FUNC_INFO);
}

// Joins five lists as they are, without removing duplicates: an under-way pay-out with its cash
// still in the box comes once from the first list and once from openPayOuts, and only the second
// copy carries the pay-out details. Code that counts the result has to go by operator and payment
// number.
bool SQLiteWrk::unsettledPayments(FindedPaymentList &payments)
{
    FindedPaymentList payOuts;
    FindedPaymentList refused;
    FindedPaymentList receipts;
    FindedPaymentList returns;
    if (!paymentsWhere(QStringLiteral("p.stateId IN (%1)").arg(stateList(PaymentStateCode::underWay())), payments,
                       Q_FUNC_INFO)
        || !openPayOuts(payOuts) || !refusedCashOwed(refused)
        || !paymentsWhere(DueDocuments::receiptOwed(), receipts, Q_FUNC_INFO)
        || !paymentsWhere(DueDocuments::returnOwed(), returns, Q_FUNC_INFO)) {
        // The first list may already be filled when a later read fails. It is emptied so that a
        // partial result cannot pass for the whole.
        payments.clear();
        return false;
    }
    payments << payOuts << refused << receipts << returns;
    return true;
}

// The condition must refer to the payment as p and carry its values in its text, since nothing is
// bound. The whole text is the key of the prepared statement, which is kept until the connection
// closes, so conditions should be fixed ones; an id written into them would add a statement for
// each payment. The signature makes the log name the calling method.
bool SQLiteWrk::paymentsWhere(const QString &condition, FindedPaymentList &payments, const char *signature)
{
    payments.clear();
    const QString statement = lookupStatement + condition + QStringLiteral(" ORDER BY p.postDate, p.ptId");
    QString error;
    QSqlQuery *query = repeatedQuery(m_baseConnection, statement, {}, error);
    if (!query) {
        sqlLog.error(signature, QStringLiteral("\"%1\"\n%2").arg(error, statement));
        return false;
    }
    while (query->next())
        payments.append(paymentFromRow(*query));
    query->finish();
    return true;
}

// The condition follows the same rule as in paymentsWhere: the payment is p and nothing in it is
// bound. Here -1 is the active operator, but 0 is not any operator: it is compared as it stands.
bool SQLiteWrk::isPaymentWhere(qlonglong ptId, qint32 userId, const QString &condition, const char *signature)
{
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement =
        QStringLiteral("SELECT 1 FROM payTransaction p WHERE p.ptId=? AND p.userId=? AND ") + condition;
    if (!execPrepared(query, statement, {ptId, userId == -1 ? m_activeUserId : userId})) {
        sqlLog.error(signature, QStringLiteral("Payment %1: \"%2\"\n%3").arg(ptId).arg(driverError(query), statement));
        return false;
    }
    return query.next();
}

// Collects the keys first and then loads each payment through findPaymentById, which checks its
// hash and adds the pay-out details. Payments that another one repeats or returns are left out.
// onlyCheck set to true does not limit the list to checks; it merely stops leaving them out.
FindedPaymentList SQLiteWrk::findPaymentByStatus(QList<PaymentStateCode::CodeId> &states, bool onlyCheck,
                                                 qint32 userId)
{
    FindedPaymentList payments;
    if (states.isEmpty())
        return payments;

    const QString list = stateList(states);
    const QString statement =
        QStringLiteral("SELECT ptId, userId FROM payTransaction \n WHERE ")
        + (userId != 0 ? QStringLiteral("userId=? AND") : QString()) + QStringLiteral(" \n")
        + (onlyCheck ? QString() : QStringLiteral("onlyCheck=0 AND \n"))
        + QStringLiteral(" (providerId <> '____') AND \n stateId IN (") + list
        + QStringLiteral(") AND \n NOT EXISTS(SELECT * FROM repay WHERE payTransaction.ptId = repay.parentPtId AND "
                         "payTransaction.userId = repay.parentUserId) \n ORDER BY ptId");
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    if (!execPrepared(query, statement, ownerFirst(userId, m_activeUserId))) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find payments by statuses (%1) : \"%2\"\n%3")
                                      .arg(list, driverError(query), statement));
        return payments;
    }
    while (query.next()) {
        const FindedPayment payment = findPaymentById(query.value(0).toLongLong(), query.value(1).toInt());
        // An empty provider means that findPaymentById found nothing it could show.
        if (!payment.providerId.isEmpty())
            payments.append(payment);
    }
    return payments;
}

// An operator without waiting payments has no entry rather than a 0. Payments that reached
// MaxFailedAttempts are no longer counted, nor are those with a later payment in repay.
bool SQLiteWrk::waitingPaymentCounts(QMap<qint32, int> &counts)
{
    counts.clear();
    // Counted by the state's index among the payments under way alone.
    const QString statement =
        QStringLiteral("SELECT p.userId, count(*) FROM payTransaction p WHERE p.onlyCheck=0 AND (p.providerId <> "
                       "'____') AND p.stateId IN (%1) AND p.fatalError < %2 AND NOT EXISTS(SELECT * FROM repay r "
                       "WHERE p.ptId = r.parentPtId AND p.userId = r.parentUserId) GROUP BY p.userId")
            .arg(stateList(PaymentStateCode::underWay()))
            .arg(FindedPayment::MaxFailedAttempts);
    QString error;
    QSqlQuery *query = repeatedQuery(m_baseConnection, statement, {}, error);
    if (!query) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error count waiting payments: \"%1\"\n%2").arg(error, statement));
        return false;
    }
    while (query->next())
        counts.insert(query->value(0).toInt(), query->value(1).toInt());
    query->finish();
    return true;
}

// The values belong to the marks in the condition, in their order; the operator's value is put
// before them. The operator part ends in AND, so a condition is required whenever an operator is
// given. A limit of 0 or less means no limit, and the highest payment numbers come first, so a
// limit keeps the newest numbers.
bool SQLiteWrk::readPaymentsByCondition(qint32 userId, const QString &condition, qint32 limit,
                                        const QVariantList &values, FindedPaymentList &payments)
{
    payments.clear();
    const QString userCondition = userId != 0 ? QStringLiteral("p.userId=? AND ") : QString();
    // With neither an operator nor a condition the WHERE would be left empty; the answer is an
    // empty list, not every payment.
    if (userCondition.isEmpty() && condition.isEmpty())
        return true;

    const QString statement = lookupStatement + userCondition + condition + QStringLiteral(" ORDER BY p.ptId DESC")
                              + (limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString());
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    // The rows are read once from first to last, so the query need not keep those already passed.
    query.setForwardOnly(true);
    if (!execPrepared(query, statement, ownerFirst(userId, m_activeUserId, values))) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find payments by condition=%1: \"%2\"")
                                      .arg(statement, driverError(query)));
        return false;
    }
    while (query.next()) {
        payments.append(paymentFromRow(query));
        // These rows may be of any provider, so each is checked for being a pay-out.
        describePayOut(payments.last());
    }
    return true;
}

// Leaves out the success flag: an empty list may mean no payments or a failed read.
// readPaymentsByStatusAndDate tells the two apart.
FindedPaymentList SQLiteWrk::findPaymentsByStatusAndDate(QList<PaymentStateCode::CodeId> &states, QDateTime from,
                                                         QDateTime to, bool onlyCheck, qint32 userId,
                                                         qint32 limit)
{
    FindedPaymentList payments;
    readPaymentsByStatusAndDate(states, from, to, onlyCheck, userId, limit, payments);
    return payments;
}

// No states means nothing can match, which is a good, empty answer and not a failure.
bool SQLiteWrk::readPaymentsByStatusAndDate(const QList<PaymentStateCode::CodeId> &states, const QDateTime &from,
                                            const QDateTime &to, bool onlyCheck, qint32 userId, qint32 limit,
                                            FindedPaymentList &payments)
{
    payments.clear();
    if (states.isEmpty())
        return true;

    // Day bounds compared as text: from the start of the first day to the
    // end of the last, whatever the times of day given.
    const QString condition =
        QStringLiteral(" stateId IN (") + stateList(states) + QStringLiteral(") AND \n")
        + (onlyCheck ? QString() : QStringLiteral("onlyCheck=0 AND \n"))
        + QStringLiteral(" (providerId <> '____') AND\n  NOT EXISTS(SELECT * FROM repay WHERE p.ptId = "
                         "repay.parentPtId AND p.userId = repay.parentUserId) AND\npostDate between ? and ? ");
    const QString dayFormat = QStringLiteral("yyyy-MM-dd");
    // The upper bound is the day after the last one. For 3 to 5 May the texts end in 05-03 and
    // 05-06: a payment of 5 May at 23:59:59 sorts before the second bound and is in, one of 6 May
    // at 00:00:00 is the longer text, sorts after it and is out.
    return readPaymentsByCondition(userId, condition, limit,
                                   {from.toString(dayFormat), to.addDays(1).toString(dayFormat)}, payments);
}

// Puts a stored payment back into the shape of one being entered. If findPaymentById finds
// nothing, its empty payment is carried through, so the result has the default ptId.
Payment SQLiteWrk::getPaymentById(qlonglong ptId, qint32 userId)
{
    const FindedPayment stored = findPaymentById(ptId, userId);

    // The provider as the active operator's catalogue has it now; fields it
    // no longer has are dropped.
    Payment payment;
    payment.provider = getProvider(stored.providerId, -1);
    // Matched by name, as the order of the fields in the catalogue may differ from the stored one.
    // A catalogue field with no stored value stays as getProvider delivered it.
    for (const FieldShortInfo &entered : stored.fields) {
        for (Field &field : payment.provider.fields) {
            if (field.name == entered.name) {
                field.value = entered.value;
                break;
            }
        }
    }
    payment.ptId = stored.ptId;
    payment.parentPtId = stored.parentPtId;
    payment.userId = stored.userId;
    payment.parentUserId = stored.parentUserId;
    payment.stateId = stored.stateId;
    // The amount here includes the commission, unlike toPay: 100.00 to pay and 2.50 commission
    // give 102.50. Rounding to two places removes what the addition may leave behind the cents.
    payment.amount = Utillity::roundOur(stored.toPay + stored.commission, 2);
    payment.commission = stored.commission;
    payment.comment = stored.comment;
    payment.receiptDue = stored.receiptDue;
    return payment;
}

// An empty text stands for no message, no such payment and a failed read. Unlike in
// findPaymentById, userId 0 does not mean any operator.
QString SQLiteWrk::paymentErrorMessage(qlonglong ptId, qint32 userId)
{
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement =
        QStringLiteral("SELECT p.errorMsg FROM payTransaction p \n WHERE p.userId=? AND p.ptId=?");
    if (!execPrepared(query, statement, {userId == -1 ? m_activeUserId : userId, ptId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get error message for payment %1: \"%2\"")
                                      .arg(QString::number(ptId), driverError(query)));
        return QString();
    }
    return query.next() ? query.value(0).toString() : QString();
}

// An invalid date stands for a payment not found or a failed read. The operator is taken as in
// paymentErrorMessage.
QDateTime SQLiteWrk::paymentPostDate(qlonglong ptId, qint32 userId)
{
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement =
        QStringLiteral("SELECT p.postDate FROM payTransaction p \n WHERE p.userId=? AND p.ptId=?");
    if (!execPrepared(query, statement, {userId == -1 ? m_activeUserId : userId, ptId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get post date for payment %1: \"%2\"")
                                      .arg(QString::number(ptId), driverError(query)));
        return QDateTime();
    }
    return query.next() ? storedDateTime(query.value(0)) : QDateTime();
}

// True says that the statement ran, not that a row changed: an unknown payment number gives true
// as well.
bool SQLiteWrk::setPaymentComment(qlonglong ptId, const QString &comment, qint32 userId)
{
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    if (!execPrepared(query, QStringLiteral("UPDATE payTransaction SET comment=? WHERE ptId=? AND userId=?"),
                      {comment, ptId, userId == -1 ? m_activeUserId : userId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error set comment for payment %1: \"%2\"")
                                      .arg(QString::number(ptId), driverError(query)));
        return false;
    }
    return true;
}

// Picks, from the gateway's answers, the payments that have no gateway number here or are still in
// the PsPaying state, and returns them with the gateway's data. Deleted payments and mere checks
// are left out.
FindedPaymentList SQLiteWrk::getNotRegisteredPayments(QList<PaymentStatus> *statuses, qint32 userId)
{
    FindedPaymentList payments;
    if (!statuses || statuses->isEmpty())
        return payments;

    // The gateway's answers by payment number, a later one replacing an
    // earlier one. The numbers go to the statement as bound integers.
    QHash<qlonglong, const PaymentStatus *> answers;
    QVariantList numbers;
    for (const PaymentStatus &status : qAsConst(*statuses)) {
        // A number is bound once even if it was answered twice: answers for 7, 8 and 7 give the
        // numbers 7 and 8, and the last answer for 7 is the one kept.
        if (!answers.contains(status.ptId))
            numbers.append(status.ptId);
        // The hash points into the caller's list, so that list must not change until the method is
        // done. Looping over it as const keeps it from being copied meanwhile.
        answers.insert(status.ptId, &status);
    }
    QStringList marks;
    for (int i = 0; i < numbers.size(); ++i)
        marks.append(QStringLiteral("?"));

    // The marks for the numbers stand after the operator's, as ownerFirst orders the values; three
    // numbers give ?,?,?.
    const QString statement =
        QStringLiteral("SELECT ptId, userId FROM payTransaction \n WHERE ")
        + (userId != 0 ? QStringLiteral(" userId=? AND") : QString())
        + QStringLiteral(" \n onlyCheck=0 AND \n (serverPtId=0 OR stateId='%1') AND \n stateId<>'%2' AND \n "
                         "(providerId <> '____') AND \n ptId IN (%3) \n ORDER BY ptId")
              .arg(EnumKeys::key(PaymentStateCode::PsPaying), EnumKeys::key(PaymentStateCode::PsDeleted),
                   marks.join(QLatin1Char(',')));
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    if (!execPrepared(query, statement, ownerFirst(userId, m_activeUserId, numbers))) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find not registered payments : \"%1\"\n%2")
                                      .arg(driverError(query), statement));
        return payments;
    }
    while (query.next()) {
        // The gateway answers by payment number alone. With userId 0, payments of different
        // operators with the same number would each be paired with the same answer.
        FindedPayment payment = findPaymentById(query.value(0).toLongLong(), query.value(1).toInt());
        const PaymentStatus *answer = answers.value(payment.ptId);
        // Skips a payment that findPaymentById would not show, and keeps the pointer from being
        // used when there is no answer.
        if (payment.providerId.isEmpty() || !answer)
            continue;
        // As the gateway sees it.
        payment.serverPtId = answer->serverPtId;
        payment.postDate = answer->postDate;
        payment.stateId = answer->state.code;
        // Only the returned copy carries the gateway's number, date and state; the row in
        // payTransaction stays as it was. The hash was compared before these values were replaced,
        // so it was judged on the stored ones.
        payments.append(payment);
    }
    return payments;
}
