#pragma once

#include <QString>

class OperationFlow;

// The end of a run whose money has moved. Its receipt may still fail to be
// made (the template is missing or cannot be read): such a run is never
// finished in silence, the operator reads what was not printed and where its
// copy is.
namespace ReceiptNotice {

// Finishes the run with success finishDelayMs later when its receipt was
// printed; otherwise shows notPrinted first, and "Close" finishes the run.
void finish(OperationFlow& process, bool printed, const QString& notPrinted, int finishDelayMs);

// The notice of a payment whose receipt was not printed: its copy can be
// printed from the payment's details.
QString paymentReceiptNotPrinted();

} // namespace ReceiptNotice
