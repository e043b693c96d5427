/*
 * Works out commissions in whole cents, so that both directions round alike. commissionCents()
 * holds the rule; commissionOnTop() applies it directly, and toPayWithin() inverts it by searching
 * for the largest value that fits.
 */
#include "abstractcommissioncalculator.h"

#include <QtGlobal>

#include <cmath>

namespace {

qint64 toCents(double value)
{
    // Rounds halves up; the small addend helps values just below a half in binary: 1.005 times 100
    // is 100.49999999999999, yet gives 101.
    return qint64(std::floor(value * 100.0 + 0.5 + 1e-7));
}

double fromCents(qint64 cents)
{
    return double(cents) / 100.0;
}

} // namespace

AbstractCommissionCalculator::AbstractCommissionCalculator() = default;
AbstractCommissionCalculator::~AbstractCommissionCalculator() = default;

void AbstractCommissionCalculator::setCommission(double percent, double minimum, double fixed)
{
    m_percent = percent;
    m_minimum = minimum;
    m_fixed = fixed;
}

double AbstractCommissionCalculator::percent() const { return m_percent; }
double AbstractCommissionCalculator::minimum() const { return m_minimum; }
double AbstractCommissionCalculator::fixed() const { return m_fixed; }

qint64 AbstractCommissionCalculator::commissionCents(qint64 toPayCents) const
{
    const double percentPart = double(qMax<qint64>(0, toPayCents)) * m_percent / 100.0;
    const double cents = qMax(m_minimum * 100.0, percentPart) + m_fixed * 100.0;
    return qint64(std::floor(cents + 0.5 + 1e-7));
}

double AbstractCommissionCalculator::commissionOnTop(double toPay) const
{
    return fromCents(commissionCents(toCents(toPay)));
}

double AbstractCommissionCalculator::toPayWithin(double amount) const
{
    const qint64 amountCents = toCents(amount);
    // Fitting is judged with the rounded commission, the same one commissionOnTop() gives.
    const auto fits = [&](qint64 toPay) { return toPay + commissionCents(toPay) <= amountCents; };
    if (amountCents <= 0 || !fits(0))
        return 0;

    // Start from the closed form, then settle on the exact cent.
    const double rate = m_percent / 100.0;
    // Assumes that the minimum applies; replaced below when the percentage reaches it.
    double guess = amount - m_fixed - m_minimum;
    if (rate > 0) {
        const double byPercent = (amount - m_fixed) / (1.0 + rate);
        if (byPercent * rate >= m_minimum)
            guess = byPercent;
    }
    qint64 toPay = qBound<qint64>(0, qint64(std::floor(guess * 100.0 + 1e-6)), amountCents);
    // Rounding can put the guess a little off. For 100.00 at 3 percent it is 97.08, but 97.09 with
    // 2.91 commission fits exactly, so the loop below moves up one cent.
    while (toPay > 0 && !fits(toPay))
        --toPay;
    while (toPay < amountCents && fits(toPay + 1))
        ++toPay;
    return fromCents(toPay);
}
