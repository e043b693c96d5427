#include "amounteditor.h"

#include <forms/abstractcommissioncalculator.h>
#include <forms/abstractcommissioncalculatorview.h>
#include <operationflow/abstractpaymentprocess.h>

namespace AmountEditor {

void update(AbstractPaymentProcess& process, AbstractCommissionCalculatorView* view,
            const AbstractCommissionCalculator& lower, double minimum, double maximum, double amount,
            bool writeAmount, bool writeToPay)
{
    if (!view)
        return;
    view->setAmountRange(minimum, maximum);
    view->setToPayRange(lower.toPayFor(minimum), lower.toPayFor(maximum));

    // An amount the program puts in goes on the limits; the counterpart of
    // one the operator typed is exact, whatever the limits: the editors then
    // show why it cannot be paid.
    double value = amount;
    const bool programsAmount = writeAmount && writeToPay;
    if (programsAmount && minimum > amount)
        value = minimum;
    else if (programsAmount && amount > maximum)
        value = maximum;
    const double toPay = lower.toPayFor(value);

    if (writeAmount)
        view->setAmount(value);
    if (writeToPay)
        view->setToPay(toPay);
    if (process.needShowProviderAmount()) {
        view->setProviderAmountText(process.convertDealerToProviderAmountStr(value, false));
        view->setProviderToPayText(process.convertDealerToProviderAmountStr(toPay, false));
    }
}

} // namespace AmountEditor
