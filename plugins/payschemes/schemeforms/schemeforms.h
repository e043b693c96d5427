#pragma once

#include <QString>

class AbstractPaymentProcess;
class DialogWidget;
class PaymentFieldListView;

// The parts of their forms that the payment schemes build alike. Forms are
// made without parent: the view manager takes them once shown.
namespace SchemeForms {

// A form that tells the operator something: the schemes' icon, a title, a
// plain text (it may come from the gateway), the main button with the text
// given and no side buttons.
DialogWidget* createMessageForm(const QString& title, const QString& text, const QString& buttonText);

// The field list of a payment form. With the customer's phone or e-mail
// editor, showing the contact given, when the receipt needs one; what is
// entered there goes to the process.
PaymentFieldListView* createFieldList(AbstractPaymentProcess* process, bool withCustomerContact,
                                      const QString& customerContact);

} // namespace SchemeForms
