#pragma once

#include <QtGlobal>

// A payment's document the customer takes, its receipt or its refund's
// return check, while the print service prints it: from the start of its
// print to its end, on whichever road. One at a time.
class PrintingDocument
{
public:
    // None is printing: the value a payment without a document in print
    // carries.
    bool isSet() const { return ptId != 0; }
    bool isOf(qint64 payment, qint32 user) const { return isSet() && ptId == payment && userId == user; }
    bool isOf(qint64 payment, qint32 user, bool sale) const { return isOf(payment, user) && isSale == sale; }

    qint64 ptId = 0;
    qint32 userId = 0;
    // False for the return check of the payment's refund.
    bool isSale = true;
    // A fiscal check on the fiscal register; else a receipt on the receipt
    // printer, or on the system printer of a point without one.
    bool onFiscalRegister = false;
};

// Which default printer is taking a document now, whoever's: it takes no
// other meanwhile, so nothing is offered to be printed on it.
enum class BusyPrinter { None, ReceiptPrinter, FiscalRegister };
