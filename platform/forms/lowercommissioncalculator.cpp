/*
 * Splits an amount that includes the commission: the inherited toPayWithin gives what remains, and
 * the commission is the difference.
 */
#include "lowercommissioncalculator.h"

#include <QtGlobal>

#include <cmath>

LowerCommissionCalculator::LowerCommissionCalculator() = default;
LowerCommissionCalculator::~LowerCommissionCalculator() = default;

double LowerCommissionCalculator::commissionFor(double amount) const
{
    const double commission = amount - toPayWithin(amount);
    // Rounded to hundredths and never negative: 2.913 gives 2.91.
    return qMax(0.0, std::round(commission * 100.0) / 100.0);
}

double LowerCommissionCalculator::toPayFor(double amount) const
{
    return toPayWithin(amount);
}
