#pragma once

#include <forms/abstractcommissioncalculatorview.h>

class AmountSpinBox;
class DoubleSpinBoxFieldsView;
class QDoubleSpinBox;
class QLabel;

// Two money editors side by side: the amount with commission and the to-pay
// value; with showCommission a line below shows the commission between them.
// What the operator types stays as typed: an amount out of an editor's range
// is shown with the range as the reason and is not taken. The change signals
// report every amount typed, in the range or not, and the setters show the
// amount they are given exactly, so that each editor holds the exact
// counterpart of the other. A new range leaves typed texts as they are; a
// typed amount it takes in is reported as a change.
class FORMS_EXPORT CommissionCalculatorView : public AbstractCommissionCalculatorView
{
    Q_OBJECT

public:
    explicit CommissionCalculatorView(bool showCommission, QWidget* parent = nullptr);
    ~CommissionCalculatorView() override;

    void setAmount(double amount) override;
    double amount() const override;
    void setAmountRange(double minimum, double maximum) override;
    void setToPay(double toPay) override;
    double toPay() const override;
    void setToPayRange(double minimum, double maximum) override;
    double totalAmount() const override;
    double commission() const override;
    void finishSetup() override;
    void setProviderAmountText(const QString& text) override;
    void setProviderToPayText(const QString& text) override;
    // Both editors hold an amount within their range.
    bool hasAcceptableInput() const override;

    QDoubleSpinBox* amountSpinBox() const;
    QDoubleSpinBox* toPaySpinBox() const;
    QString commissionText() const;

private:
    AmountSpinBox* amountEditor() const;
    AmountSpinBox* toPayEditor() const;
    // Whether the editor's typed text reports an amount its value change does
    // not; outOfRange remembers that the last one reported was not taken.
    static bool reportTyped(const AmountSpinBox* editor, bool& outOfRange);
    void updateCommission();

    DoubleSpinBoxFieldsView* m_amountView = nullptr;
    DoubleSpinBoxFieldsView* m_toPayView = nullptr;
    QLabel* m_commissionLabel = nullptr;
    bool m_amountOutOfRange = false;
    bool m_toPayOutOfRange = false;
};
