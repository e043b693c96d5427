/*
 * Cuts an amount into payments no larger than the maximum, counting in whole cents so that the
 * pieces add up exactly.
 */
#include "itoursplit.h"

#include <common/utillity.h>

#include <QtGlobal>

namespace ItourSplit {

bool limitsAllowSplit(double minimum, double maximum)
{
    const qint64 maximumCents = Utillity::toCents(maximum);
    return maximumCents > 0 && maximumCents >= Utillity::toCents(minimum);
}

QList<double> pieces(double total, double minimum, double maximum)
{
    QList<double> result;
    if (!limitsAllowSplit(minimum, maximum))
        return result;
    const qint64 minimumCents = Utillity::toCents(minimum);
    const qint64 maximumCents = Utillity::toCents(maximum);
    qint64 left = Utillity::toCents(total);
    while (left > 0) {
        // With limits 10 and 100, a total of 205 gives 100, then 95 because a rest of 5 is raised
        // to 10, then 10.
        qint64 part = qMin(left, maximumCents);
        qint64 rest = left - part;
        if (rest > 0 && rest < minimumCents) {
            part -= minimumCents - rest;
            rest = minimumCents;
        }
        result << Utillity::fromCents(part);
        left = rest;
    }
    return result;
}

} // namespace ItourSplit
