#pragma once

#include <QString>

class AbstractCommissionCalculator;
class AbstractPaymentProcess;
class CommissionCalculatorView;
class DialogWidget;
class LabelFieldView;
class PaymentFieldListView;
class PaymentWidget;

// Form pieces of the schemes that build their own forms. Texts come in
// translated by the scheme; anything that may come from the gateway or the
// catalogue is shown as plain text.
namespace SchemeForms {

// A message form with the error icon, the text and the main button only:
// no side buttons, no close button.
DialogWidget* createErrorForm(const QString& title, const QString& text, const QString& buttonText);

// A captioned read-only row.
LabelFieldView* createLabelRow(const QString& caption, const QString& text);

// A payment form of the process's provider: the header with the
// provider's commission and amount hints in the operator's currency, its
// name and its icon; the main button with its text and the close button,
// no side buttons. The caller puts the content in and connects it.
PaymentWidget* createPaymentForm(const AbstractPaymentProcess& process, const QString& buttonText, bool boldName);

// The field list of a pay form; with the customer's phone or e-mail editor,
// whose value goes to the process, when withCustomerPhone is set.
PaymentFieldListView* createPayFieldList(AbstractPaymentProcess* process, bool withCustomerPhone);

// Puts amount, clamped to minimum..maximum, and its to-pay value (by lower)
// into the editor, only the sides asked for; the ranges always, and the
// provider-currency texts when the process shows them.
void showAmount(CommissionCalculatorView* view, AbstractPaymentProcess& process,
                const AbstractCommissionCalculator& lower, double minimum, double maximum, double amount,
                bool writeAmount, bool writeToPay);

} // namespace SchemeForms
