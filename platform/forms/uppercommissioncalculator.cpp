/*
 * Passes the to-pay value through unchanged and gets the commission to add from commissionOnTop(),
 * keeping no state here.
 */
#include "uppercommissioncalculator.h"

UpperCommissionCalculator::UpperCommissionCalculator() = default;
UpperCommissionCalculator::~UpperCommissionCalculator() = default;

double UpperCommissionCalculator::commissionFor(double toPay) const
{
    return commissionOnTop(toPay);
}

double UpperCommissionCalculator::toPayFor(double toPay) const
{
    return toPay;
}
