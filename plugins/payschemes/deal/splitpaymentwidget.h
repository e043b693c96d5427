#pragma once

#include <common/payment.h>

#include <forms/paymentwidget.h>

#include <QList>

class DoubleSpinBoxFieldsView;
class MultiPaymentsTable;
class QDoubleSpinBox;

// The amount page of a deal: the deal amount, the largest amount of one
// payment and the table of the payments the deal splits into. The editors
// take an amount once the operator has finished it (Enter, the keyboard
// leaving the editor, or takeTypedAmounts()): their valueChanged never
// carries the numbers typed on the way to it, so the deal is not split by
// "8" on the way to "8000". The table shows the payments only while both
// editors show the amounts they took: beside a text they refuse, or one
// still being typed, it is empty.
class SplitPaymentWidget : public PaymentWidget
{
public:
    explicit SplitPaymentWidget(QWidget* parent = nullptr);
    ~SplitPaymentWidget() override;

    QDoubleSpinBox* dealAmountSpinBox() const;
    QDoubleSpinBox* maxPaymentAmountSpinBox() const;
    // Both amounts hold a value the editors accept as it is shown.
    bool hasAcceptableAmounts() const;
    // Both amounts are acceptable, taken or still being typed, and split into
    // at least one payment: each is a cent or more.
    bool hasAmountsToSplit() const;
    // An editor shows an acceptable amount it has not taken yet.
    bool hasAmountsNotTaken() const;
    // Takes what the editors show where it is an amount not yet taken, as
    // when the page is left by its button while the keyboard is still in one.
    void takeTypedAmounts();

    // The split of the amounts the editors took.
    void setPayments(const QList<Payment>& payments);
    QList<Payment> payments() const;

    // From the deal amount to the largest amount, then the main button.
    void selectNext(bool first) override;

protected:
    // For editions that name the table their own way.
    SplitPaymentWidget(MultiPaymentsTable* table, QWidget* parent);

private:
    void updateTable();

    QWidget* contentWidget = nullptr;
    MultiPaymentsTable* paymentsTable = nullptr;
    QList<Payment> m_payments;
    DoubleSpinBoxFieldsView* dealAmountView = nullptr;
    DoubleSpinBoxFieldsView* maxPaymentAmountView = nullptr;
};
