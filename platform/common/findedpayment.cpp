/*
 * Derives its answers from the stored payment's own fields; cashHandedOut parts the pay-out tests,
 * as cashOutOrderMissing needs it true and the other two need it false.
 */
#include <common/findedpayment.h>

FieldShortInfo FindedPayment::getMainField() const
{
    for (const FieldShortInfo &field : fields) {
        // Blanks alone count as empty, yet the value is returned untrimmed.
        if (!field.value.trimmed().isEmpty())
            return field;
    }
    return FieldShortInfo();
}

bool FindedPayment::isRefundable() const
{
    return stateId == PaymentStateCode::PsPayError || (stateId == PaymentStateCode::PsCheckError && !onlyCheck);
}

bool FindedPayment::awaitsCashHandOut() const
{
    return payOut && !onlyCheck && !cashHandedOut && stateId == PaymentStateCode::PsComplete;
}

bool FindedPayment::cashMayBeOwed() const
{
    return payOut && !onlyCheck && !cashHandedOut && PaymentStateCode::underWay().contains(stateId);
}

bool FindedPayment::cashOutOrderMissing() const
{
    return payOut && cashHandedOut && cashOutOrder == CashOutOrder::NotPrinted;
}
