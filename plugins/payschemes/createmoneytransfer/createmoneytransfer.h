#pragma once

#include <operationflow/abstractpaymentprocess.h>

#include <QPointer>
#include <QString>

class CommissionCalculatorView;
class DialogWidget;
class LowerCommissionCalculator;
class PaymentFieldListView;
class PaymentWidget;
class UpperCommissionCalculator;

// Sends a money transfer for a customer at the cash desk. The customer is
// identified first ("checkidentification", whose answer gives the sender's
// phone); the operator fills the provider's fields and a comment, then the
// amount, with or without commission; "Accept" stores the payment for the
// gateway handler to send, prints the fiscal receipt and shows the done
// form. One object serves every transfer of its plug-in; each start()
// begins anew.
class CreateMoneyTransfer : public AbstractPaymentProcess
{
    Q_OBJECT

public:
    CreateMoneyTransfer();
    ~CreateMoneyTransfer() override;

    // Asks for the identification; shows nothing yet; always true.
    bool start() override;
    // Forgets the run's input data and customer contact; always true.
    bool stop() override;
    void startSubProcess() override;
    void finishSubProcess(bool isSuccess) override;
    // Neither is supported: false, nothing done.
    bool repeatPayment(const Payment& payment) override;
    bool duplicatePayment(const Payment& payment) override;
    // The provider's minimum with its commission on top, in dealer units.
    double minAmount() const override;
    // The provider's maximum, in dealer units.
    double maxAmount() const override;

public slots:
    void onProviderFieldChanged(QString name, QString value);
    void onClose();
    void onInputComplete();
    void onEnterSumComplete();
    void onDoneComplete();
    void onPrintPrecheck();
    void onCommissionCalculatorViewAmountChanged(double amount);
    void onCommissionCalculatorViewToPayChanged(double toPay);

private:
    void showInputForm();
    void showEnterSum();
    void showDoneForm();
    void showErrorForm(const QString& message);
    void updateCommissionCalculatorView(double amount, bool setAmount, bool setToPay);
    // "Accept" and "Print precheck" act only on amounts the editors show as
    // typed, with something to transfer.
    bool amountsAcceptable() const;
    void updateSumButtons();
    // The payment of the amounts shown, not stored.
    void fillPayment();

    // The forms belong to the view manager once shown: these only follow them.
    QPointer<PaymentWidget> inputForm;
    QPointer<PaymentFieldListView> fieldListView;
    QPointer<PaymentWidget> sumForm;
    QPointer<DialogWidget> doneForm;
    QPointer<DialogWidget> errorForm;
    LowerCommissionCalculator* lowerCalculator;
    UpperCommissionCalculator* upperCalculator;
    QPointer<CommissionCalculatorView> commissionView;
    // "Accept" was pressed in this run: it never stores twice.
    bool m_accepted = false;
    // The payment is stored and the run ends with success.
    bool m_finishing = false;
};
