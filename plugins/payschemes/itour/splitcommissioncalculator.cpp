#include "splitcommissioncalculator.h"

#include "itoursplit.h"

#include <common/utillity.h>

namespace {

// Steps of the search for an amount; each adds the commission of the pieces
// the last step's amount was split into, which settles within a few.
const int amountSearchSteps = 100;

} // namespace

SplitCommissionCalculator::SplitCommissionCalculator() = default;
SplitCommissionCalculator::~SplitCommissionCalculator() = default;

void SplitCommissionCalculator::setLimits(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

double SplitCommissionCalculator::commissionFor(double toPay) const
{
    const qint64 wanted = Utillity::toCents(toPay);
    if (wanted <= 0)
        return commissionOnTop(toPay);
    // The commission of an amount's pieces never falls as the amount grows,
    // so adding what is still missing reaches the least amount that pays
    // toPay from below.
    qint64 amount = wanted + Utillity::toCents(commissionOnTop(toPay));
    for (int step = 0; step < amountSearchSteps; ++step) {
        const qint64 paid = Utillity::toCents(toPayFor(Utillity::fromCents(amount)));
        if (paid >= wanted)
            break;
        amount += wanted - paid;
    }
    // The first guess, the single payment's commission on top, can pay a
    // cent more than wanted once the pieces round their own commissions:
    // step back to the least amount that still pays it.
    for (int step = 0; step < amountSearchSteps && amount > wanted; ++step) {
        if (Utillity::toCents(toPayFor(Utillity::fromCents(amount - 1))) < wanted)
            break;
        --amount;
    }
    return Utillity::fromCents(amount - wanted);
}

double SplitCommissionCalculator::toPayFor(double amount) const
{
    if (!ItourSplit::limitsAllowSplit(m_minimum, m_maximum))
        return toPayWithin(amount);
    qint64 paid = 0;
    for (double piece : ItourSplit::pieces(amount, m_minimum, m_maximum))
        paid += Utillity::toCents(toPayWithin(piece));
    return Utillity::fromCents(paid);
}
