#pragma once

#include <forms/abstractcommissioncalculator.h>

// Works from an amount that includes the commission.
class FORMS_EXPORT LowerCommissionCalculator : public AbstractCommissionCalculator
{
public:
    LowerCommissionCalculator();
    ~LowerCommissionCalculator() override;

    // The commission contained in the amount.
    double commissionFor(double amount) const override;
    // What remains of the amount after the commission.
    double toPayFor(double amount) const override;
};
