#pragma once

class AbstractCommissionCalculator;
class AbstractCommissionCalculatorView;
class AbstractPaymentProcess;

// A payment form's amount editor kept within the payment's limits: the
// amount (commission included) between minimum and maximum, the to-pay value
// what the lower calculator leaves of it, all in dealer units.
namespace AmountEditor {

// Sets the editor's ranges from the limits, puts amount and its to-pay value
// in (only the sides asked for), and, where the provider pays in a currency
// of its own, both values in that currency under the editors. With both
// sides asked for (the program's own amount) the amount is clamped to the
// limits; with one (the counterpart of the operator's edit) the figure is
// exact, also out of the limits, and shown only when an amount's text can
// hold it. Does nothing while the form has no editor.
void update(AbstractPaymentProcess& process, AbstractCommissionCalculatorView* view,
            const AbstractCommissionCalculator& lower, double minimum, double maximum, double amount,
            bool writeAmount, bool writeToPay);

} // namespace AmountEditor
