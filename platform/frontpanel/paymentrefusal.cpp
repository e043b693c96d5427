#include "paymentrefusal.h"

#include "database_p.h"
#include "paymentstateview.h"

PaymentRefusal PaymentRefusal::read(AbstractDb *db, qlonglong ptId, qint32 userId)
{
    PaymentRefusal refusal;
    if (!db)
        return refusal;
    const FindedPayment payment = db->findPaymentById(ptId, userId);
    if (payment.ptId != ptId || payment.userId != userId)
        return refusal;
    refusal.m_payment = payment;
    // Returned, its state says so; made again, a repeat names it.
    refusal.m_open = payment.isRefundable() && !payment.payOut && !db->isRepayed(ptId, userId);
    const QString provider = frontPanelProviderName(payment);
    const QString amount = PaymentStateView::amountText(payment);
    // Payment numbers repeat across operators.
    refusal.m_name = userId == db->getActiveUserId()
                         ? tr("No. %1 (%2, %3)").arg(QString::number(ptId), provider, amount)
                         : tr("No. %1 of operator %2 (%3, %4)").arg(QString::number(ptId), QString::number(userId),
                                                                     provider, amount);
    return refusal;
}

bool PaymentRefusal::asksForProviderUpdate() const
{
    switch (m_payment.payResultCode) {
    case PaymentResultCode::ProviderNotFound:
    case PaymentResultCode::AmountOutOfLimits:
    case PaymentResultCode::ProviderDisabled:
    case PaymentResultCode::WrongCommission:
        return true;
    default:
        return false;
    }
}
