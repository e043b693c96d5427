#pragma once

// The balance figures of the signed-in operator as the database has them.
// The main windows show balance + overdraft as the available amount and
// amountInCashBox as the cash, both in currencyId.
struct BalanceInfo
{
    double amountInCashBox = 0;
    double balance = 0;
    double overdraft = 0;
    int currencyId = 0;
};
