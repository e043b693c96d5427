#pragma once

#include <QString>

class DialogWidget;

// The end of a run whose money has moved. Its receipt may still fail to be
// made (the template is missing or cannot be read): such a run is never
// finished in silence, the operator reads what was not printed and how it is
// printed later.
namespace ReceiptNotice {

// The document the notice speaks of: a sale's receipt or a refund's return
// check.
enum class Document { Receipt, ReturnCheck };

// The notice "Receipt not printed", or "Return check not printed", with the
// text notPrinted and "Close" as its only button; the caller connects the
// button and shows it.
DialogWidget* createForm(const QString& notPrinted, Document document = Document::Receipt);

// The notice of a payment whose receipt was not built: it stays due, printed
// from the payment's details.
QString paymentReceiptNotPrinted();

} // namespace ReceiptNotice
