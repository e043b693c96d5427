#include "paymentrefusal.h"

#include "paymentname.h"

#include <common/abstractdb.h>

PaymentRefusal::PaymentRefusal(const FindedPayment &payment, qint32 signedIn, bool open)
    : m_payment(payment)
    , m_name(PaymentName::of(payment, signedIn))
    , m_open(open)
{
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
