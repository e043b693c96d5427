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
// report every amount typed that the editor takes, and the setters show the
// amount they are given exactly, so that each editor holds the exact
// counterpart of the other. A new range leaves typed texts as they are; a
// typed amount it takes in is reported as a change.
//
// Beside a text the form refuses no figure reads as payable: while one
// editor holds no amount it takes (a text that is no amount, an amount out
// of its range, or none) the other shows nothing, and the commission no
// figure, until it holds one again, which is then reported whatever the
// value taken before. A counterpart larger than any amount a text holds is
// not shown either (AmountSpinBox::showAmount()).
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

    // While reason is not empty, the figures wait for something outside the
    // editors that the commission depends on (a penalty typed wrong): the
    // editor the operator typed in last keeps his text, while it is still
    // his; every figure of the program's was computed for what is now
    // refused, so an editor that shows one shows nothing but reason under
    // it. No range is offered, the commission shows no figure, and no edit
    // is reported. Once reason is empty again the editor kept reports the
    // amount it holds, so that its counterpart follows, where its range
    // takes it; with none kept, both show nothing until figures are set.
    void setWaitingFor(const QString& reason);
    bool isWaiting() const;
    // Both editors were left showing nothing, for figures to come.
    bool showsNothing() const;

    QDoubleSpinBox* amountSpinBox() const;
    QDoubleSpinBox* toPaySpinBox() const;
    QString commissionText() const;

private:
    // One of the two editors.
    struct Side
    {
        DoubleSpinBoxFieldsView* view = nullptr;
        // Its next amount is reported even when its value does not change:
        // the other editor does not show the counterpart of its value.
        bool reportDue = false;
        // It shows nothing, and no range, in place of a counterpart.
        bool blank = false;
        // The text the operator typed in it last.
        QString typedText;

        AmountSpinBox* editor() const;
        // It shows what the operator typed last, or the very amount written
        // as the program writes amounts; not a figure the program put in
        // its place.
        bool showsTyped() const;
    };

    AmountSpinBox* amountEditor() const;
    AmountSpinBox* toPayEditor() const;
    Side& otherSide(const Side& side);
    // The editor's value changed: an edit, reported unless the figures wait.
    void valueEdited(Side& side, double value);
    // The operator changed the editor's text.
    void textEdited(Side& side);
    // The operator's edit is in the editor: it is the one typed in last and
    // shows what he typed.
    void takeEdit(Side& side);
    // Puts a figure of the program's into the editor.
    void showFigure(Side& side, double amount);
    // The editor shows nothing in place of the other's counterpart.
    void blank(Side& side);
    // The other editor follows the editor: the counterpart of an amount it
    // takes, reported as the operator's edit, or nothing.
    void follow(Side& side);
    // Reports the amount the editor takes as the operator's edit.
    void report(Side& side);
    // The editor's range changed; typedTaken: the amount typed in it was
    // taken by the new range.
    void rangeChanged(Side& side, bool typedTaken);
    void updateCommission();

    Side m_amount;
    Side m_toPay;
    // The editor the operator typed in last; null before he typed.
    Side* m_typed = nullptr;
    QLabel* m_commissionLabel = nullptr;
    QString m_waitingFor;
};
