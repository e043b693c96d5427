#pragma once

// The balance figures of the signed-in operator as the database has them.
// The main windows show balance + overdraft as the available amount and
// amountInCashBox as the cash, both in currencyId; a figure that could not
// be read (amountInCashBoxRead or balanceRead false, its amounts 0) is said
// to be so.
struct BalanceInfo
{
    double amountInCashBox = 0;
    bool amountInCashBoxRead = false;
    double balance = 0;
    double overdraft = 0;
    bool balanceRead = false;
    int currencyId = 0;
};
