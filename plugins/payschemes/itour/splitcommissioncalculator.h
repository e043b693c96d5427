#pragma once

#include <forms/abstractcommissioncalculator.h>

// The commission of an amount paid in pieces that fit the provider's limits
// (ItourSplit::pieces), each piece paying the provider's commission of its
// own: the to-pay value and the commission of an amount are those of its
// pieces together, so the form shows what the pieces pay. Limits that do not
// split an amount leave it whole. Dealer units, in cents.
class SplitCommissionCalculator : public AbstractCommissionCalculator
{
public:
    SplitCommissionCalculator();
    ~SplitCommissionCalculator() override;

    void setLimits(double minimum, double maximum);

    // The commission on top of toPay: the least amount whose pieces pay
    // toPay together, less toPay.
    double commissionFor(double toPay) const override;
    // What the pieces of amount pay to the provider together.
    double toPayFor(double amount) const override;

private:
    double m_minimum = 0;
    double m_maximum = 0;
};
