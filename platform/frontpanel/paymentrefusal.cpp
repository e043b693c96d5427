#include "paymentrefusal.h"

#include "paymentname.h"

#include <common/abstractdb.h>
#include <common/openmatters.h>

PaymentRefusal::PaymentRefusal(const FindedPayment &payment, const PaymentNames &names, bool open)
    : m_payment(payment)
    , m_name(PaymentName::of(payment, names))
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
    PaymentNames names = PaymentNames::read(db);
    names.learn(db, userId);
    return PaymentRefusal(payment, names, db->isRefusedCashOwed(ptId, userId));
}

PaymentRefusal PaymentRefusal::owed(const FindedPayment &payment, const OpenMatters &matters)
{
    return PaymentRefusal(payment, matters.paymentNames(), true);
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
