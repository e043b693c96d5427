#pragma once

#include <schemefixture/schemefixture.h>

namespace SchemeTest {

// The provider of the deal tests: limits 60..20000, the given commission
// (none by default), so that the to-pay minimum is 60 without commission.
inline Provider dealProvider(double percent = 0, double minimum = 0)
{
    Provider provider = plainProvider();
    provider.minAmount = 60;
    provider.maxAmount = 20000;
    provider.commission.percent = percent;
    provider.commission.min = minimum;
    provider.commission.fix = 0;
    return provider;
}

} // namespace SchemeTest
