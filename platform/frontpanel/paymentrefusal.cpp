#include "paymentrefusal.h"

#include "database_p.h"
#include "paymentstateview.h"

PaymentRefusal::PaymentRefusal(const FindedPayment &payment, qint32 signedIn, bool open)
    : m_payment(payment)
    , m_open(open)
{
    const QString number = QString::number(payment.ptId);
    const QString provider = frontPanelProviderName(payment);
    const QString amount = PaymentStateView::amountText(payment);
    // Payment numbers repeat across operators.
    m_name = payment.userId == signedIn
                 ? tr("No. %1 (%2, %3)").arg(number, provider, amount)
                 : tr("No. %1 of operator %2 (%3, %4)").arg(number, QString::number(payment.userId), provider, amount);
}

PaymentRefusal PaymentRefusal::read(AbstractDb *db, qlonglong ptId, qint32 userId)
{
    if (!db)
        return PaymentRefusal();
    const FindedPayment payment = db->findPaymentById(ptId, userId);
    if (payment.ptId != ptId || payment.userId != userId)
        return PaymentRefusal();
    return PaymentRefusal(payment, db->getActiveUserId(), db->isRefusedCashOwed(ptId, userId));
}

PaymentRefusal PaymentRefusal::owed(const FindedPayment &payment, qint32 signedIn)
{
    return PaymentRefusal(payment, signedIn, true);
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
