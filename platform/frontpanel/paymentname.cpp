#include "paymentname.h"

#include "database_p.h"
#include "paymentstateview.h"

QString PaymentName::of(const FindedPayment &payment, qint32 signedIn)
{
    const QString number = QString::number(payment.ptId);
    const QString provider = frontPanelProviderName(payment);
    const QString amount = PaymentStateView::amountText(payment);
    return payment.userId == signedIn
               ? tr("No. %1 (%2, %3)").arg(number, provider, amount)
               : tr("No. %1 of operator %2 (%3, %4)").arg(number, QString::number(payment.userId), provider, amount);
}
