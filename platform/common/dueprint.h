#pragma once

#include <common/common_global.h>

#include <QString>

// How the operator prints a document the program keeps due until it comes
// out: a payment's receipt, a refund's return check, a pay-out's cash-out
// order. Nothing prints it by itself once a printer answers again: the
// payment's details print it with a button of their own, and every notice of
// one not printed names that button as the details show it.
namespace DuePrint {

enum class Document { Receipt, ReturnCheck, CashOutOrder };

// The caption of the details' button that prints the document.
COMMON_EXPORT QString buttonCaption(Document document);

// The document of payment ptId stays due, and where and how to print it.
COMMON_EXPORT QString staysDue(Document document, qlonglong ptId);
// The same of a receipt, for a notice that names no payment.
COMMON_EXPORT QString receiptStaysDue();

} // namespace DuePrint
