#pragma once

#include <schemeparts/paymentschemebase.h>

#include <QPointer>
#include <QString>

class DialogWidget;
class PaymentFieldListView;
class PaymentWidget;

// Sends a money transfer for a customer at the cash desk. The customer is
// identified first ("checkidentification", whose answer gives the sender's
// phone, and is kept with the transfer as the sender identified); the
// operator fills the provider's fields and a comment, then the amount, with
// or without commission; "Accept" stores the payment for the gateway handler
// to send, prints the fiscal receipt and shows the done form. One object
// serves every transfer of its plug-in; each start() begins anew.
class CreateMoneyTransfer : public PaymentSchemeBase
{
    Q_OBJECT

public:
    CreateMoneyTransfer();

    // Asks for the identification; shows nothing yet; always true.
    bool start() override;
    // Also forgets the run's input data; always true.
    bool stop() override;
    void startSubProcess() override;
    void finishSubProcess(bool isSuccess) override;
    // The provider's minimum with its commission on top, in dealer units.
    double minAmount() const override;
    // The provider's maximum, in dealer units.
    double maxAmount() const override;

protected:
    void onProviderFieldChanged(QString name, QString value);
    void onInputComplete();
    void onEnterSumComplete();
    void onDoneComplete();
    void onPrintPrecheck();

private:
    void showInputForm();
    void showEnterSum();
    void showDoneForm();
    void amountEditorChanged() override;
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
    // "Accept" was pressed in this run: it never stores twice.
    bool m_accepted = false;
    // Whether the stored transfer's receipt went out.
    bool m_receiptPrinted = false;
};
