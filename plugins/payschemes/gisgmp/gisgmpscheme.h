#pragma once

#include <gisgmp/billlist.h>

#include <schemeparts/paymentschemebase.h>

#include <QPointer>
#include <QString>

class LabelFieldView;
class PaymentFieldListView;
class PaymentWidget;

// Pays a state charge recorded in GIS GMP. The operator gives a document;
// a check-only payment asks the gateway for the charges on it; the operator
// picks one of the bills found and sees its details, enters the payer, and
// pays exactly the bill's amount with commission. A bill without an amount,
// or with nothing due, cannot be paid: its details say so. The payment is
// stored and its fiscal receipt printed at once; the gateway is reached in
// the background. One object serves every payment of its plug-in; each
// start() begins anew with the find form.
class GisgmpScheme : public PaymentSchemeBase
{
    Q_OBJECT

public:
    GisgmpScheme();

    // Shows the find form; always true.
    bool start() override;
    // Ends a running search without an outcome; always true.
    bool stop() override;
    // The provider's limits, without commission, in dealer units.
    double minAmount() const override;
    double maxAmount() const override;

protected:
    void onPayFieldChanged(QString name, QString value);
    void onInfoFieldChanged(QString name, QString value);
    void onFindClick();
    void onNextClick();
    void onPayClick();
    void onPrintPrecheck();
    void onCheckingComplete(AttributeList paymentAttributes) override;

private:
    void showFindForm();
    void showInfoForm();
    void showPayForm();
    void showBillInfo(BillInfo bill);
    LabelFieldView* addLabelField(QString caption, QString text);
    // A copy of the provider's field of that name, made required.
    Field requiredField(const QString& name) const;
    // The pay form's fields, amount and commission into a new payment
    // record, not stored.
    void fillPayment();
    // The pay buttons follow the pay form's fields.
    void updatePayButtons();

    QPointer<PaymentWidget> infoForm;
    QPointer<PaymentWidget> payForm;
    QPointer<PaymentFieldListView> payView;
    QPointer<PaymentFieldListView> infoView;
    BillList bills;
    QString selectedBillNumber;
    QPointer<LabelFieldView> billDateRow;
    QPointer<LabelFieldView> chargeAmountRow;
    QPointer<LabelFieldView> billForRow;
    QPointer<LabelFieldView> treasureBranchRow;
    QPointer<LabelFieldView> billExpiredRow;
    // Why the bill shown cannot be paid; empty when it can.
    QString m_billRefusal;
    // "Pay" was pressed in this run: it never stores twice.
    bool m_payPressed = false;
};
