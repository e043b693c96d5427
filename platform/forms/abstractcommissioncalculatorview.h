#pragma once

#include <forms/forms_global.h>

#include <QWidget>

// The amount and to-pay editor of a payment form, all values in the dealer
// currency. The amount is what the customer pays, commission included; the
// to-pay value is what goes to the provider. Setters never emit the change
// signals amountChanged and toPayChanged: they report the operator's edits
// only, of amounts the editors take (an amount out of an editor's range
// leaves it with no acceptable input and is not reported).
class FORMS_EXPORT AbstractCommissionCalculatorView : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractCommissionCalculatorView(QWidget* parent = nullptr);
    ~AbstractCommissionCalculatorView() override;

    virtual void setAmount(double amount) = 0;
    // The amount, commission included (the same as totalAmount()).
    virtual double amount() const = 0;
    virtual void setAmountRange(double minimum, double maximum) = 0;
    virtual void setToPay(double toPay) = 0;
    virtual double toPay() const = 0;
    virtual void setToPayRange(double minimum, double maximum) = 0;
    // The amount the customer pays, commission included.
    virtual double totalAmount() const = 0;
    // The amount less the to-pay value.
    virtual double commission() const = 0;
    // Called once the form is shown and the first values are set: puts the
    // operator into the amount editor.
    virtual void finishSetup() = 0;
    // The two values in the provider's currency, as texts under the editors.
    virtual void setProviderAmountText(const QString& text) = 0;
    virtual void setProviderToPayText(const QString& text) = 0;
    // Whether every editor holds an amount it can take as shown; the pay
    // buttons of a PaymentWidget act only while it does. True by default.
    virtual bool hasAcceptableInput() const;

signals:
    void amountChanged(double amount);
    void toPayChanged(double toPay);
    // The text of an editor changed, so hasAcceptableInput() may have.
    void inputChanged();
};
