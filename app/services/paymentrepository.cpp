#include "paymentrepository.h"

#include <common/abstractdb.h>
#include <common/userinfo.h>
#include <common/utillity.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QTime>

namespace {

using State = PaymentStateCode::CodeId;

// Waiting for or in a gateway exchange: the only states a refresh acts on.
const QList<State> inProgressStates = {PaymentStateCode::PsPrepared, PaymentStateCode::PsChecking,
                                       PaymentStateCode::PsPaying,   PaymentStateCode::PsStatus,
                                       PaymentStateCode::PsStatusChecking, PaymentStateCode::PsChecked};
const QList<State> failedStates = {PaymentStateCode::PsCheckError, PaymentStateCode::PsPayError,
                                   PaymentStateCode::PsError};
const QList<State> completedStates = {PaymentStateCode::PsComplete};
const QList<State> refundedStates = {PaymentStateCode::PsReturned};

const qint32 activeOperator = -1;
const qint32 everyOperator = 0;
const qint32 statusListLimit = 30;

} // namespace

PaymentRepository::PaymentRepository(AbstractDb* db)
    : m_db(db)
{
}

void PaymentRepository::refreshPaymentState(qlonglong paymentId, qint32 userId)
{
    const FindedPayment payment = m_db->findPaymentById(paymentId, userId);
    if (payment.ptId != paymentId || !inProgressStates.contains(payment.stateId))
        return;
    // Payment numbers repeat across operators: only this operator's payment
    // of that number is put back.
    m_db->resetPayments(QList<qlonglong>{paymentId}, payment.userId);
}

FindedPayment PaymentRepository::paymentDetails(qlonglong paymentId, qint32 userId)
{
    FindedPayment payment = m_db->findPaymentById(paymentId, userId);
    hideSecrets(payment);
    describeFiscalCheck(payment);
    payment.receiptNotPrinted = m_db->isReceiptNotPrinted(payment.ptId, payment.userId);
    return payment;
}

FindedPaymentList PaymentRepository::paymentStatusList()
{
    QList<State> states = completedStates + inProgressStates + failedStates + refundedStates;
    const QDateTime from(QDate::currentDate(), QTime(0, 0));
    const QDateTime to = QDateTime::currentDateTime();
    FindedPaymentList payments =
        m_db->findPaymentsByStatusAndDate(states, from, to, false, activeOperator, statusListLimit);
    for (FindedPayment& payment : payments) {
        hideSecrets(payment);
        describeFiscalCheck(payment);
    }
    return payments;
}

int PaymentRepository::paymentsWaitingToBeSent()
{
    int waiting = 0;
    for (const FindedPayment& payment : unsentPayments(everyOperator)) {
        if (!m_db->hasCachedId(payment.userId))
            ++waiting;
    }
    return waiting;
}

QList<HeldOperator> PaymentRepository::heldOperators()
{
    QList<HeldOperator> held;
    const QMap<int, RequestResultCode::CodeId> refused = m_db->cachedIds();
    if (refused.isEmpty())
        return held;
    const qint32 signedIn = m_db->getActiveUserId();
    for (auto it = refused.cbegin(); it != refused.cend(); ++it) {
        HeldOperator entry;
        entry.userId = it.key();
        entry.refusal = it.value();
        entry.waitingPayments = unsentPayments(entry.userId).size();
        if (entry.waitingPayments == 0 && entry.userId != signedIn)
            continue;
        UserInfo user;
        if (m_db->getUserInfo(entry.userId, user))
            entry.login = user.login;
        held << entry;
    }
    return held;
}

FindedPaymentList PaymentRepository::unsentPayments(qint32 userId)
{
    QList<State> states = inProgressStates;
    FindedPaymentList unsent;
    for (const FindedPayment& payment : m_db->findPaymentByStatus(states, false, userId)) {
        if (!payment.isSendingStopped())
            unsent << payment;
    }
    return unsent;
}

OpenMatters PaymentRepository::openMatters()
{
    return OpenMatters::read(m_db);
}

void PaymentRepository::describeFiscalCheck(FindedPayment& payment)
{
    FiscalCheckOutcome check = m_db->fiscalCheckOutcome(payment.ptId, payment.userId);
    // A check not issued may have been printed again since, as a fiscal copy.
    qint32 session = 0;
    qint32 receipt = 0;
    if (check.state == FiscalCheckOutcome::NotIssued
        && m_db->getFiscalPayment(payment.ptId, payment.userId, session, receipt) && receipt != 0) {
        check.state = FiscalCheckOutcome::Issued;
        check.seenSession = session;
        check.seenReceipt = receipt;
    }
    payment.fiscalCheck = check;
    payment.returnCheck = m_db->fiscalCheckOutcome(payment.ptId, payment.userId, false);
}

void PaymentRepository::hideSecrets(FindedPayment& payment)
{
    const QStringList schemes = m_db->getProviderPaymentSchemas(payment.providerId);
    Utillity::maskCardNumberForPayment(payment, schemes);
    Utillity::maskPayOutCode(payment, schemes);
}
