/*
 * Reads stored payments for display and overlays each with what holds only at this moment: how its
 * fiscal checks stand with their keeper, what is being printed, whether its operator is refused.
 * One payment's details and the day's list run through the same private steps, with masking done
 * first. The summaries over operators join separate database answers by operator id, and the open
 * matters are read whole, then thinned of the document now printing. Only a refresh asks the
 * database to change a payment.
 */
#include "paymentrepository.h"

#include <common/abstractdb.h>
#include <common/clock.h>
#include <common/userinfo.h>
#include <common/utillity.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QTime>

#include <algorithm>

namespace {

using State = PaymentStateCode::CodeId;

// Waiting for or in a gateway exchange: the only states a refresh acts on.
const QList<State> inProgressStates = {PaymentStateCode::PsPrepared, PaymentStateCode::PsChecking,
                                       PaymentStateCode::PsPaying,   PaymentStateCode::PsStatus,
                                       PaymentStateCode::PsStatusChecking, PaymentStateCode::PsChecked};
// Listed for the day but never reset by a refresh, which acts only on inProgressStates.
const QList<State> failedStates = {PaymentStateCode::PsCheckError, PaymentStateCode::PsPayError,
                                   PaymentStateCode::PsError};
const QList<State> completedStates = {PaymentStateCode::PsComplete};
const QList<State> refundedStates = {PaymentStateCode::PsReturned};

const qint32 activeOperator = -1;
const qint32 statusListLimit = 30;

} // namespace

// A missing keeper or print state is replaced by a new one, so the methods below use both without
// a null test. The database pointer is neither owned nor tested: it has to be set and to outlive
// this object.
PaymentRepository::PaymentRepository(AbstractDb* db, QSharedPointer<const FiscalCheckKeeper> fiscalChecks,
                                     QSharedPointer<const PrintingNow> printing)
    : m_db(db)
    , m_fiscalChecks(fiscalChecks ? fiscalChecks : QSharedPointer<const FiscalCheckKeeper>(new FiscalCheckKeeper))
    , m_printing(printing ? printing : QSharedPointer<const PrintingNow>(new PrintingNow))
{
}

void PaymentRepository::refreshPaymentState(qlonglong paymentId, qint32 userId)
{
    // Comparing ptId with the number asked for turns away the empty payment of a failed search
    // before its state counts.
    const FindedPayment payment = m_db->findPaymentById(paymentId, userId);
    if (payment.ptId != paymentId || !inProgressStates.contains(payment.stateId))
        return;
    // Payment numbers repeat across operators: only this operator's payment
    // of that number is put back, and only when no request of it is held or
    // on its way (the database's reset decides, as it reads it now).
    m_db->resetPayments(QList<qlonglong>{paymentId}, payment.userId);
}

FindedPayment PaymentRepository::paymentDetails(qlonglong paymentId, qint32 userId)
{
    FindedPayment payment = m_db->findPaymentById(paymentId, userId);
    hideSecrets(payment);
    describeFiscalCheck(payment);
    markPrinting(payment);
    payment.busyPrinter = m_printing->busyPrinter();
    markHeldBack(payment);
    payment.request = m_db->paymentInRequest(payment);
    // Printing, it is due no more unless its print fails.
    payment.receiptNotPrinted = !m_printing->isPrinting(payment.ptId, payment.userId, true)
                                && m_db->isReceiptNotPrinted(payment.ptId, payment.userId);
    // The last argument tells the return check from the receipt, so a receipt in print does not
    // hide a return check that is due.
    payment.returnNotPrinted = !m_printing->isPrinting(payment.ptId, payment.userId, false)
                               && m_db->isReturnNotPrinted(payment.ptId, payment.userId);
    return payment;
}

bool PaymentRepository::paymentStatusList(FindedPaymentList& payments)
{
    const QList<State> states = completedStates + inProgressStates + failedStates + refundedStates;
    const QDateTime to = Clock::now();
    // Both ends come from one reading of the clock: a call at 14:20 covers 00:00 to 14:20 of that
    // date, and a call around midnight cannot mix two days.
    const QDateTime from(to.date(), QTime(0, 0));
    if (!m_db->readPaymentsByStatusAndDate(states, from, to, false, activeOperator, statusListLimit, payments)) {
        payments.clear();
        return false;
    }
    for (FindedPayment& payment : payments) {
        hideSecrets(payment);
        describeFiscalCheck(payment);
        markPrinting(payment);
        markHeldBack(payment);
        payment.request = m_db->paymentInRequest(payment);
    }
    return true;
}

QList<WaitingPayments> PaymentRepository::paymentsWaitingToBeSent()
{
    QMap<qint32, int> counts;
    m_db->waitingPaymentCounts(counts);
    QList<WaitingPayments> waiting;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // A refused operator's payments are told by heldOperators() instead, so the same payments
        // are not named twice.
        if (m_db->hasCachedId(it.key()))
            continue;
        WaitingPayments entry;
        entry.userId = it.key();
        entry.login = loginOf(entry.userId);
        entry.count = it.value();
        waiting << entry;
    }
    return waiting;
}

QList<HeldOperator> PaymentRepository::heldOperators()
{
    QList<HeldOperator> held;
    const QMap<int, RequestResultCode::CodeId> refused = m_db->cachedIds();
    if (refused.isEmpty())
        return held;
    // Counted for every operator at once; none when they cannot be read.
    QMap<qint32, int> waiting;
    m_db->waitingPaymentCounts(waiting);
    const qint32 signedIn = m_db->getActiveUserId();
    for (auto it = refused.cbegin(); it != refused.cend(); ++it) {
        HeldOperator entry;
        entry.userId = it.key();
        entry.refusal = it.value();
        // value() gives 0 for an operator without an entry. With operators 3 and 5 refused and two
        // payments waiting for 3 alone, 5 is listed only while signed in.
        entry.waitingPayments = waiting.value(entry.userId);
        entry.signedIn = entry.userId == signedIn;
        if (entry.waitingPayments == 0 && !entry.signedIn)
            continue;
        entry.login = loginOf(entry.userId);
        held << entry;
    }
    return held;
}

QList<PaymentsInFlight> PaymentRepository::paymentsInFlight()
{
    QList<PaymentsInFlight> inFlight;
    m_db->paymentsInFlight(inFlight);
    QList<PaymentsInFlight> told;
    for (PaymentsInFlight& entry : inFlight) {
        if (m_db->hasCachedId(entry.userId))
            continue;
        entry.login = loginOf(entry.userId);
        told << entry;
    }
    return told;
}

QString PaymentRepository::loginOf(qint32 userId)
{
    UserInfo user;
    return m_db->getUserInfo(userId, user) ? user.login : QString();
}

OpenMatters PaymentRepository::openMatters()
{
    OpenMatters matters = OpenMatters::read(m_db);
    matters.fiscalChecks = m_fiscalChecks->stillOpen(matters.fiscalChecks);
    // Read once, so that both filters and the entry added at the end speak of the same document
    // even if the print moves on meanwhile.
    const PrintingDocument printing = m_printing->document();
    if (!printing.isSet())
        return matters;
    // Printing, it is neither due nor open until its print is over.
    FindedPaymentList& due = printing.isSale ? matters.receiptNotPrinted : matters.returnNotPrinted;
    due.erase(std::remove_if(due.begin(), due.end(),
                             [&printing](const FindedPayment& payment) {
                                 return printing.isOf(payment.ptId, payment.userId);
                             }),
              due.end());
    QList<FiscalCheckOutcome>& open = matters.fiscalChecks;
    // This list mixes sales and returns, so the kind is compared too: while a payment's receipt
    // prints, its open return check stays listed.
    open.erase(std::remove_if(open.begin(), open.end(),
                              [&printing](const FiscalCheckOutcome& check) {
                                  return printing.isOf(check.ptId, check.userId, check.isSale);
                              }),
               open.end());
    matters.printing << printing;
    return matters;
}

void PaymentRepository::describeFiscalCheck(FindedPayment& payment)
{
    FiscalCheckOutcome check = m_fiscalChecks->asItStands(m_db->fiscalCheckOutcome(payment.ptId, payment.userId));
    // A check not issued may have been printed again since, as a fiscal copy.
    qint32 session = 0;
    qint32 receipt = 0;
    if (check.state == FiscalCheckOutcome::NotIssued
        && m_db->getFiscalPayment(payment.ptId, payment.userId, session, receipt) && receipt != 0) {
        // Only the copy handed out is changed, not the kept check. One kept as NotIssued, with
        // session 12 and receipt 45 stored for the payment, is shown as Issued with those numbers;
        // a receipt number of 0 counts as no record.
        check.state = FiscalCheckOutcome::Issued;
        check.seenSession = session;
        check.seenReceipt = receipt;
    }
    payment.fiscalCheck = check;
    payment.returnCheck = m_fiscalChecks->asItStands(m_db->fiscalCheckOutcome(payment.ptId, payment.userId, false));
}

void PaymentRepository::markPrinting(FindedPayment& payment)
{
    const PrintingDocument printing = m_printing->document();
    if (printing.isOf(payment.ptId, payment.userId))
        payment.printing = printing;
}

void PaymentRepository::markHeldBack(FindedPayment& payment)
{
    // A finished or failed payment is not held back even when its operator is refused, as it waits
    // for no exchange.
    payment.heldBack = inProgressStates.contains(payment.stateId) && m_db->hasCachedId(payment.userId);
}

// Changes the payment in place, so a caller that needs the full card number has to take it before
// this step.
void PaymentRepository::hideSecrets(FindedPayment& payment)
{
    const QStringList schemes = m_db->getProviderPaymentSchemas(payment.providerId);
    Utillity::maskCardNumberForPayment(payment, schemes);
    Utillity::maskPayOutCode(payment, schemes);
}
