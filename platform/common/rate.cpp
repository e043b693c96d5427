/*
 * Converts amounts by one multiplication or division: with dealerRate 2, 10 gateway units become
 * 20 dealer units and back.
 */
#include <common/rate.h>

double Rate::convertDealerToGate(double amount) const
{
    // The test keeps out division by zero, and a NaN rate fails it too.
    return dealerRate > 0 ? amount / dealerRate : 0.0;
}

double Rate::convertGateToDealer(double amount) const
{
    return dealerRate > 0 ? amount * dealerRate : 0.0;
}

double Rate::convertGateToProvider(double amount) const
{
    return provRate > 0 ? amount * provRate : 0.0;
}
