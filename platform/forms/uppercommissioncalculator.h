#pragma once

#include <forms/abstractcommissioncalculator.h>

// Works from a to-pay value; the commission goes on top of it.
class FORMS_EXPORT UpperCommissionCalculator : public AbstractCommissionCalculator
{
public:
    UpperCommissionCalculator();
    ~UpperCommissionCalculator() override;

    // The commission to add on top of the to-pay value.
    double commissionFor(double toPay) const override;
    // The to-pay value itself (no commission is taken from it).
    double toPayFor(double toPay) const override;
};
