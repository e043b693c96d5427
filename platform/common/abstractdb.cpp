/*
 * Basic behaviour for the operations of a payment database. Some methods do nothing and return
 * false, emptying their output list first so that nothing from an earlier call is left in it.
 * Others build on simpler calls of the same object: changePaymentStates() loops over
 * changePaymentState(), readPaymentStates() asks payment by payment, and several read methods copy
 * a getter's answer into the output. Those return true without examining the answer.
 */
#include "abstractdb.h"

AbstractDb::AbstractDb(QObject *parent)
    : QObject(parent)
{
}

AbstractDb::~AbstractDb() = default;

bool AbstractDb::changePaymentStates(const QList<QPair<qlonglong, PaymentStateCode::CodeId>> &states,
                                     PaymentResultCode::CodeId resultCode, const QString &errorMessage,
                                     qint32 userId)
{
    bool success = true;
    // The call stands to the left of &&, so a failure does not stop the rest: if the second of
    // three payments fails, all three are still attempted and the result is false. Nothing here
    // undoes the changes that succeeded, and an empty list gives true.
    for (const auto &state : states)
        success = changePaymentState(state.first, state.second, resultCode, errorMessage, userId) && success;
    return success;
}

bool AbstractDb::retryUnreachedPayments()
{
    return false;
}

bool AbstractDb::retryRefusedPayments(qint32 userId)
{
    Q_UNUSED(userId)
    return false;
}

bool AbstractDb::setPayOutOrderPrinted(qlonglong ptId, qint32 userId)
{
    Q_UNUSED(ptId)
    Q_UNUSED(userId)
    return false;
}

bool AbstractDb::keepFiscalCheck(const FiscalCheckOutcome &check)
{
    Q_UNUSED(check)
    return false;
}

bool AbstractDb::unknownFiscalChecks(QList<FiscalCheckOutcome> &checks)
{
    // An empty list here does not mean that no check is unknown; the false result tells the two
    // apart.
    checks.clear();
    return false;
}

bool AbstractDb::settleFiscalCheck(const FiscalCheckOutcome &outcome)
{
    Q_UNUSED(outcome)
    return false;
}

bool AbstractDb::recordClosedFiscalCheck(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber)
{
    // All four values go on unchanged and the result comes straight back, so recording a closed
    // check here is exactly adding a fiscal payment.
    return addFiscalPayment(ptId, userId, sessionNumber, documentNumber);
}

bool AbstractDb::dropFiscalCheck(qlonglong ptId, qint32 userId, bool isSale)
{
    Q_UNUSED(ptId)
    Q_UNUSED(userId)
    Q_UNUSED(isSale)
    return false;
}

FiscalCheckOutcome AbstractDb::fiscalCheckOutcome(qlonglong ptId, qint32 userId, bool isSale)
{
    Q_UNUSED(ptId)
    Q_UNUSED(userId)
    Q_UNUSED(isSale)
    return {};
}

void AbstractDb::removeCachedId(int userId)
{
    // There is nothing to remove, in line with cachedIds(), which gives an empty map.
    Q_UNUSED(userId)
}

QMap<int, RequestResultCode::CodeId> AbstractDb::cachedIds()
{
    return {};
}

bool AbstractDb::readPaymentStates(qint32 userId, const QList<qlonglong> &ptIds,
                                   QHash<qlonglong, StoredState> &states)
{
    states.clear();
    // Each id costs two calls, so 50 ids make 100. An id listed twice is asked twice but leaves
    // one entry, since insert() replaces the earlier answer.
    for (const qlonglong ptId : ptIds) {
        StoredState stored;
        stored.state = getPaymentState(ptId, userId);
        stored.postDate = paymentPostDate(ptId, userId);
        states.insert(ptId, stored);
    }
    return true;
}

bool AbstractDb::waitingPaymentCounts(QMap<qint32, int> &counts)
{
    counts.clear();
    return false;
}

bool AbstractDb::paymentsInFlight(QList<PaymentsInFlight> &inFlight)
{
    inFlight.clear();
    return false;
}

PaymentInRequest AbstractDb::paymentInRequest(const FindedPayment &payment)
{
    Q_UNUSED(payment)
    return PaymentInRequest();
}

bool AbstractDb::readAmountInCashBox(double &amount)
{
    // The amount is passed on as it comes, so the true below says only that it was asked for.
    amount = getAmountInCashBox();
    return true;
}

bool AbstractDb::readCashOperations(const QDateTime &from, const QDateTime &to, QList<CashOperation> &operations)
{
    operations = getCashOperations(from, to);
    return true;
}

bool AbstractDb::readEncashmentInfoForCurrentState(bool withStatistic, Encashment &encashment)
{
    encashment = getEncashmentInfoForCurrentState(withStatistic);
    return true;
}

bool AbstractDb::readEncashmentInfo(int ecId, bool withStatistic, Encashment &encashment)
{
    encashment = getEncashmentInfo(ecId, withStatistic);
    return true;
}

bool AbstractDb::readCashRefillInfo(int id, CashRefillInfo &cashIn)
{
    cashIn = getCashRefillInfo(id);
    return true;
}

bool AbstractDb::readPaymentsByStatusAndDate(const QList<PaymentStateCode::CodeId> &states, const QDateTime &from,
                                             const QDateTime &to, bool onlyCheck, qint32 userId, qint32 limit,
                                             FindedPaymentList &payments)
{
    // The search works on a copy, so the caller's list stays as it was.
    QList<PaymentStateCode::CodeId> asked = states;
    payments = findPaymentsByStatusAndDate(asked, from, to, onlyCheck, userId, limit);
    return true;
}

bool AbstractDb::readBalance(qreal &balance, qreal &overdraft)
{
    // Both are zeroed first, so the caller gets defined numbers even where getBalance() leaves one
    // untouched.
    balance = 0;
    overdraft = 0;
    getBalance(balance, overdraft);
    return true;
}

bool AbstractDb::openPayOuts(FindedPaymentList &payOuts)
{
    payOuts.clear();
    return false;
}

bool AbstractDb::openFiscalChecks(QList<FiscalCheckOutcome> &checks)
{
    checks.clear();
    return false;
}

bool AbstractDb::unprintedReceipts(FindedPaymentList &payments)
{
    payments.clear();
    return false;
}

bool AbstractDb::isReceiptNotPrinted(qlonglong ptId, qint32 userId)
{
    // Agrees with unprintedReceipts(), which lists none: no payment counts as waiting for its
    // receipt here.
    Q_UNUSED(ptId)
    Q_UNUSED(userId)
    return false;
}

bool AbstractDb::setReceiptPrinted(qlonglong ptId, qint32 userId)
{
    Q_UNUSED(ptId)
    Q_UNUSED(userId)
    return false;
}

void AbstractDb::holdPayments(qint32 userId, const QList<qlonglong> &ptIds)
{
    // Holding and releasing both do nothing here, so this class keeps no record of held payments.
    Q_UNUSED(userId)
    Q_UNUSED(ptIds)
}

void AbstractDb::releasePayments(qint32 userId, const QList<qlonglong> &ptIds)
{
    Q_UNUSED(userId)
    Q_UNUSED(ptIds)
}

bool AbstractDb::unprintedReturns(FindedPaymentList &payments)
{
    payments.clear();
    return false;
}

bool AbstractDb::isReturnNotPrinted(qlonglong ptId, qint32 userId)
{
    // False for every payment, matching the empty list of unprintedReturns().
    Q_UNUSED(ptId)
    Q_UNUSED(userId)
    return false;
}

bool AbstractDb::refusedCashOwed(FindedPaymentList &payments)
{
    payments.clear();
    return false;
}

bool AbstractDb::isRefusedCashOwed(qlonglong ptId, qint32 userId)
{
    // False for every payment, matching the empty list of refusedCashOwed().
    Q_UNUSED(ptId)
    Q_UNUSED(userId)
    return false;
}

bool AbstractDb::setReturnPrinted(qlonglong ptId, qint32 userId)
{
    // Nothing is marked, and the false result says so; a caller must not take the return as
    // recorded.
    Q_UNUSED(ptId)
    Q_UNUSED(userId)
    return false;
}

bool AbstractDb::unsettledPayments(FindedPaymentList &payments)
{
    payments.clear();
    return false;
}
