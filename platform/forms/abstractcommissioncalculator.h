#pragma once

#include <forms/forms_global.h>

// A provider's commission rule: percent of the to-pay value, not less than
// the minimum, plus the fixed part; results in cents. The lower calculator
// reads its argument as an amount that includes the commission, the upper
// one as a to-pay value; for every to-pay x,
// lower.toPayFor(x + upper.commissionFor(x)) == x.
class FORMS_EXPORT AbstractCommissionCalculator
{
public:
    AbstractCommissionCalculator();
    virtual ~AbstractCommissionCalculator();

    void setCommission(double percent, double minimum, double fixed);
    double percent() const;
    double minimum() const;
    double fixed() const;

    // The commission that belongs to the value.
    virtual double commissionFor(double value) const = 0;
    // The to-pay part of the value.
    virtual double toPayFor(double value) const = 0;

protected:
    // The commission added on top of a to-pay value.
    double commissionOnTop(double toPay) const;
    // The largest to-pay value that fits into the amount with its commission.
    double toPayWithin(double amount) const;

private:
    qint64 commissionCents(qint64 toPayCents) const;

    double m_percent = 0;
    double m_minimum = 0;
    double m_fixed = 0;
};
