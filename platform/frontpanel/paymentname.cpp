#include "paymentname.h"

#include "database_p.h"
#include "paymentstateview.h"

QString PaymentName::of(const FindedPayment &payment, const PaymentNames &names)
{
    return tr("%1 (%2, %3)")
        .arg(names.payment(payment.ptId, payment.userId), frontPanelProviderName(payment),
             PaymentStateView::amountText(payment));
}
