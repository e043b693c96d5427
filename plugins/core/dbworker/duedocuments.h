#pragma once

#include <QString>

// The documents a customer takes, as the payments file keeps them owed: a
// sale's receipt (the mark payTransaction.receiptDue) and a refund's return
// check (a row of refundReturn not printed). Each is owed from the moment
// the money moved until it came out, by whichever road (a receipt printer,
// the system printer, the fiscal register); a receipt only while its payment
// is paid or may still be, so that a payment that ends unpaid owes none. A
// fiscal check the register issued made the document; one it did not issue
// made nothing and leaves the document owed, whatever was kept before. Owed,
// a document is due to print once its payment is paid (or returned), but not
// while a check of its kind is being printed, or may have been issued and is
// not settled.
// The writers and readers of the marks in the worker take these statements;
// the base step that marked the payments of earlier releases says the same
// in its own.
namespace DueDocuments {

// The receipt mark's assignment ("receiptDue = ...") for an UPDATE that
// sets a payment's state to the one bound or named at newState.
QString receiptMarkAsStateBecomes(const QString &newState);

// Statements recording a document as come out, the payment's ptId and
// userId bound in that order: it is owed no more.
QString receiptCameOut();
QString returnCameOut();
// Statements marking a document owed again, the payment's ptId and userId
// bound in that order: the register did not issue its check. A payment that
// owes no such document (a check-only row, one without an amount of its own,
// one that ended unpaid; for a return, one not returned) is left as it is,
// and so is a return already recorded as printed.
QString receiptOwedAgain();
QString returnOwedAgain();

// The conditions on payment "p" of a paid payment that owes its receipt, or
// a returned one its return check: due to print now, or held back while a
// check of its kind is being printed or is not settled. Their first terms
// are those of the indexes of due documents.
QString receiptOwed();
QString returnOwed();
// The same of one whose document is due to print.
QString receiptDueToPrint();
QString returnDueToPrint();

} // namespace DueDocuments
