#pragma once

#include <gisgmp/billlist.h>

#include <operationflow/abstractpaymentprocess.h>

#include <QPointer>
#include <QString>

class CommissionCalculatorView;
class DialogWidget;
class LabelFieldView;
class LowerCommissionCalculator;
class PaymentFieldListView;
class PaymentWidget;
class UpperCommissionCalculator;

// Pays a state charge recorded in GIS GMP. The operator gives a document;
// a check-only payment asks the gateway for the charges on it; the operator
// picks one of the bills found and sees its details, enters the payer, and
// pays exactly the bill's amount with commission. A bill without an amount,
// or with nothing due, cannot be paid: its details say so. The payment is
// stored and its fiscal receipt printed at once; the gateway is reached in
// the background. One object serves every payment of its plug-in; each
// start() begins anew with the find form.
class GisgmpScheme : public AbstractPaymentProcess
{
    Q_OBJECT

public:
    GisgmpScheme();
    ~GisgmpScheme() override;

    // Shows the find form; always true.
    bool start() override;
    // Ends a running search without an outcome; always true.
    bool stop() override;
    // Neither is supported: false, nothing done.
    bool repeatPayment(const Payment& payment) override;
    bool duplicatePayment(const Payment& payment) override;
    // The provider's limits, without commission, in dealer units.
    double minAmount() const override;
    double maxAmount() const override;

public slots:
    void onFindFieldChanged(QString name, QString value);
    void onPayFieldChanged(QString name, QString value);
    void onInfoFieldChanged(QString name, QString value);
    void onClose();
    void onFindClick();
    void onNextClick();
    void onPayClick();
    void onPrintPrecheck();
    void onCheckingComplete(AttributeList paymentAttributes) override;
    void onCheckingError(QString errorMsg) override;
    void onCheckingTimeout() override;
    void onCommissionCalculatorViewAmountChanged(double amount);
    void onCommissionCalculatorViewToPayChanged(double toPay);

private:
    void showFindForm();
    void showInfoForm();
    void showPayForm();
    void showBillInfo(BillInfo bill);
    void showErrorForm(const QString& text);
    LabelFieldView* addLabelField(QString caption, QString text);
    void updateCommissionCalculatorView(double amount, bool writeAmount, bool writeToPay);
    // A copy of the provider's field of that name, made required.
    Field requiredField(const QString& name) const;
    // The pay form's fields, amount and commission into a new payment
    // record, not stored.
    void fillPayment();
    // The pay buttons follow the pay form's fields.
    void updatePayButtons();

    QPointer<PaymentWidget> findForm;
    QPointer<PaymentWidget> infoForm;
    QPointer<PaymentWidget> payForm;
    QPointer<DialogWidget> errorForm;
    QPointer<PaymentFieldListView> findView;
    QPointer<PaymentFieldListView> payView;
    QPointer<PaymentFieldListView> infoView;
    BillList bills;
    QString selectedBillNumber;
    QPointer<LabelFieldView> billDateRow;
    QPointer<LabelFieldView> chargeAmountRow;
    QPointer<LabelFieldView> billForRow;
    QPointer<LabelFieldView> treasureBranchRow;
    QPointer<LabelFieldView> billExpiredRow;
    LowerCommissionCalculator* lowerCalculator;
    UpperCommissionCalculator* upperCalculator;
    QPointer<CommissionCalculatorView> commissionView;
    double amountMax = 0.0;
    double amountMin = 0.0;
    // Why the bill shown cannot be paid; empty when it can.
    QString m_billRefusal;
    // "Pay" was pressed in this run: it never stores twice.
    bool m_payPressed = false;
    // The receipt is out and the run ends with success.
    bool m_finishing = false;
};
