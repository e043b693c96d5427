#pragma once

#include "splitcommissioncalculator.h"

#include <operationflow/abstractpaymentprocess.h>

#include <QPointer>
#include <QString>

class CommissionCalculatorView;
class DialogWidget;
class LowerCommissionCalculator;
class PaymentFieldListView;
class PaymentWidget;
class UpperCommissionCalculator;

// Pays off a contract the gateway finds first. The operator enters the
// provider's search fields; a check-only payment carries them to the
// gateway, whose answer names the holder and the sum due. The pay form then
// offers at most the amount whose pieces pay the sum due, each piece with
// its own commission, and shows what the pieces pay together; "Pay" stores
// the amount in pieces that fit the provider's limits, prints a fiscal
// receipt for each and finishes without waiting for the gateway. A contract
// with nothing due, or a sum due below the provider's least payment, is
// refused. One object serves every payment of its plug-in; each start()
// begins anew with the find form.
class ItourScheme : public AbstractPaymentProcess
{
    Q_OBJECT

public:
    ItourScheme();
    ~ItourScheme() override;

    // Shows the find form; always true.
    bool start() override;
    // Ends a running search without an outcome; always true.
    bool stop() override;
    // Neither is supported: false, nothing done.
    bool repeatPayment(const Payment& payment) override;
    bool duplicatePayment(const Payment& payment) override;
    // The provider's minimum, without commission, in dealer units.
    double minAmount() const override;
    // The most the pay form accepts: the provider's maximum until the
    // contract is found, then the amount whose pieces pay its sum due.
    double maxAmount() const override;

public slots:
    void onFindFieldChanged(QString name, QString value);
    void onClose();
    void onFindClick();
    void onPayClick();
    void onPrintPrecheck();
    void onCheckingComplete(AttributeList paymentAttributes) override;
    void onCheckingError(QString errorMsg) override;
    void onCheckingTimeout() override;
    void onCommissionCalculatorViewAmountChanged(double amount);
    void onCommissionCalculatorViewToPayChanged(double toPay);

private:
    void showFindForm();
    void showPayForm(const AttributeList& attributes);
    void showErrorForm(const QString& text);
    QString findAttributeValue(QString name, const AttributeList& attributes);
    void addLabelField(QString caption, QString text);
    void updateCommissionCalculatorView(double amount, bool setAmount, bool setToPay);
    // Why a contract with this sum due cannot be paid here; empty when it can.
    QString refusalOf(double charge) const;
    // The payment record of one piece of part dealer units, not stored.
    Payment piece(double part) const;
    // The pieces of total, each paying something to the provider; none when
    // the limits do not split it or a piece would pay commission alone.
    QList<Payment> piecesOf(double total) const;

    LowerCommissionCalculator* lowerCalculator;
    UpperCommissionCalculator* upperCalculator;
    // The commission of the pieces the pay form's amount is split into.
    SplitCommissionCalculator m_splitCalculator;
    double maxPayAmount = 0;
    // The forms belong to the view manager once shown: these only follow them.
    QPointer<PaymentWidget> findForm;
    QPointer<PaymentFieldListView> findFieldListView;
    QPointer<PaymentWidget> payForm;
    QPointer<PaymentFieldListView> payFieldListView;
    QPointer<CommissionCalculatorView> commissionView;
    QPointer<DialogWidget> errorForm;
    // "Pay" was pressed in this run: it never stores twice.
    bool m_payPressed = false;
    // The receipts are out and the run ends with success.
    bool m_finishing = false;
};
