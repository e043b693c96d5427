#pragma once

#include <imagepages/createdimagefiles.h>

#include <operationflow/abstractpaymentprocess.h>

#include <QPointer>
#include <QString>
#include <QVariant>

class CommissionCalculatorView;
class DialogWidget;
class LowerCommissionCalculator;
class PaymentFieldListView;
class PaymentWidget;
class UpperCommissionCalculator;

// The payment of an ordinary provider: one form with the provider's fields
// and the amount, the balance check, an online check first when the provider
// asks for one, the stored payment, a wait for the final state when the
// provider asks for that, and the receipt. One object serves every payment
// of its plug-in, one after the other; start() resets it.
//
// Schemes built on it override start(), repeatPayment(), duplicatePayment(),
// onPaymentListViewFieldChanged() and updatePaymentWidgetButton(), and work
// on the current form through the protected members.
class DefaultPaymentScheme : public AbstractPaymentProcess
{
    Q_OBJECT

public:
    explicit DefaultPaymentScheme(QObject* parent = nullptr);
    ~DefaultPaymentScheme() override;

    // A new payment on the current provider; false while a payment runs.
    bool start() override;
    // Ends any running state check; always true.
    bool stop() override;
    // Hands the image request to the image input sub-process and starts it.
    void startSubProcess() override;
    // Puts the image file the sub-process made into its field.
    void finishSubProcess(bool isSuccess) override;

    // A new payment linked to the stored one, with its amount, which cannot
    // be changed; its receipt is not fiscal.
    bool repeatPayment(const Payment& payment) override;
    // A new payment with the stored one's amount, which can be changed.
    bool duplicatePayment(const Payment& payment) override;

    // The provider's limits with the commission on top, in dealer units.
    double minAmount() const override;
    double maxAmount() const override;

public slots:
    void onPaymentWidgetButtonClicked();
    void onPaymentWidgetCloseClicked();
    void onSecondButtonClick();
    virtual void onPaymentListViewFieldChanged(const QString& name, const QString& value);
    void onCommissionCalculatorViewAmountChanged(double amount);
    void onCommissionCalculatorViewToPayChanged(double toPay);
    void onCheckErrorDone();
    void onCheckingComplete(AttributeList paymentAttributes) override;
    void onCheckingError(QString errorMsg) override;
    void onCheckingTimeout() override;
    void onPayingComplete(AttributeList paymentAttributes) override;
    void onPayingError(QString errorMsg) override;
    void onPayingTimeout() override;
    // Prints the receipt and finishes the process a second later; once per
    // payment.
    void finishPayment();
    void onNeedEditImageField(const QString& fieldName, const QString& fieldCaption);
    void onNeedRemoveImageField(const QString& fieldName, const QString& fieldValue);

protected:
    // Enables the pay buttons while every field is valid and there is
    // something to pay.
    virtual void updatePaymentWidgetButton();

    // Builds a new payment form from the provider, the payment and the flags;
    // the caller sets the amount and the buttons and shows it.
    void createPaymentWidget();
    // Runs at the end of every createPaymentWidget(), before the caller puts
    // the amount into the new form: schemes adjust the form or the
    // calculators here. Does nothing by default.
    virtual void paymentWidgetCreated();
    // Puts amount, clamped to the limits, and its to-pay value into the
    // amount editor; only the sides asked for are written.
    void updateCommissionCalculatorView(double amount, bool writeAmount, bool writeToPay);
    void setImageFieldValue(const QString& fieldName, const QString& path);

    // The check error form: "Close" returns to the form, the close button
    // abandons the payment.
    void showErrorForm(const QString& text);
    // The pay error form; the caller connects its "Close".
    void showPayErrorForm(const QString& text);
    void showPayWaitForm();

    LowerCommissionCalculator* lowerCalculator = nullptr;
    UpperCommissionCalculator* upperCalculator = nullptr;
    // The forms belong to the view manager once shown: these only follow them.
    QPointer<DialogWidget> errorForm;
    QPointer<PaymentWidget> paymentForm;
    QPointer<DialogWidget> waitForm;
    QPointer<PaymentFieldListView> fieldListView;
    QPointer<CommissionCalculatorView> commissionView;
    bool checkPassed = false;
    bool precheckAvailable = false;
    QVariant subProcessInput;

private:
    // The entered fields, amount and commission into the payment record.
    void fillPayment();
    // A payment that could not be stored: the pay error form, whose "Close"
    // abandons the payment.
    void showStoreError();

    // Image files the image input made during this payment: the only ones
    // the scheme may delete.
    CreatedImageFiles m_createdImageFiles;
    // The receipt of this payment has been emitted; nothing may end it
    // otherwise now.
    bool m_finishing = false;
};
