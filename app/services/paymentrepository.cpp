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
    QMap<qint32, int> counts;
    m_db->waitingPaymentCounts(counts);
    int waiting = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (!m_db->hasCachedId(it.key()))
            waiting += it.value();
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
        entry.waitingPayments = waiting.value(entry.userId);
        if (entry.waitingPayments == 0 && entry.userId != signedIn)
            continue;
        UserInfo user;
        if (m_db->getUserInfo(entry.userId, user))
            entry.login = user.login;
        held << entry;
    }
    return held;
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
