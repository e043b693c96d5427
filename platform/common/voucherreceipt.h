#pragma once

#include <QString>

// A PIN sale carries this note as its comment from the moment it is stored
// until a receipt with its voucher has been printed; while it is there, the
// payment's details tell the operator that the customer has no voucher yet.
// The note is neither printed nor sent.
namespace VoucherReceipt {

inline QString notPrintedNote()
{
    return QStringLiteral("voucher receipt not printed");
}

} // namespace VoucherReceipt
