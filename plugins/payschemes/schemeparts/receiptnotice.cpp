/*
 * Builds the notice an operator reads when a document of a payment did not print: one function
 * makes the form, titled by the kind of document, and the other supplies the text for a stored
 * payment's receipt.
 */
#include "receiptnotice.h"

#include "schemeforms.h"

#include <common/dueprint.h>
#include <forms/dialogwidget.h>

#include <QCoreApplication>

namespace ReceiptNotice {

DialogWidget* createForm(const QString& notPrinted, Document document)
{
    const QString title = document == Document::ReturnCheck
                              ? QCoreApplication::translate("ReceiptNotice", "Return check not printed")
                              : QCoreApplication::translate("ReceiptNotice", "Receipt not printed");
    // With the close button hidden Escape presses the main button too, so the caller has one
    // signal to connect.
    return SchemeForms::createMessageForm(title, notPrinted, QCoreApplication::translate("ReceiptNotice", "Close"),
                                          SchemeForms::CloseButton::Hidden);
}

QString paymentReceiptNotPrinted()
{
    return QCoreApplication::translate("ReceiptNotice",
                                       "The payment is stored, but its receipt was not printed: the receipt "
                                       "template is missing or cannot be read.")
           + QLatin1Char(' ') + DuePrint::receiptStaysDue();
}

} // namespace ReceiptNotice
