#pragma once

#include <common/common_global.h>

// Totals of one kind of cash-box movement (the kinds of CashOperation).
class COMMON_EXPORT StatisticItem
{
public:
    int type = 0;
    int count = 0;
    double amount = 0;
};
