#pragma once

#include <QList>

// An amount too large for one payment of a provider is paid in pieces: as
// many of the maximum as fit, and no piece below the minimum (the piece
// before the last gives way). All values in dealer units, split in cents.
namespace ItourSplit {

// Whether the limits let every amount be split: a maximum above 0 and not
// below the minimum.
bool limitsAllowSplit(double minimum, double maximum);

// The pieces of total, in paying order; none when the limits do not allow a
// split or there is nothing to pay.
QList<double> pieces(double total, double minimum, double maximum);

} // namespace ItourSplit
