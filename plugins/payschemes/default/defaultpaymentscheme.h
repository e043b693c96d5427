#pragma once

#include <imagepages/imagefieldinput.h>
#include <schemeparts/paymentschemebase.h>

#include <QPointer>
#include <QString>
#include <QVariant>

class DialogWidget;
class PaymentFieldListView;
class PaymentWidget;

// The payment of an ordinary provider: one form with the provider's fields
// and the amount, the balance check, an online check first when the provider
// asks for one, the stored payment, a wait for the final state when the
// provider asks for that, and the receipt. One object serves every payment
// of its plug-in, one after the other; start() resets it.
//
// Schemes built on it may take their own first step before start(), decide
// with payable() when the form may be paid, watch the fields
// (onPaymentListViewFieldChanged()) and adjust each new form
// (paymentWidgetCreated()).
class DefaultPaymentScheme : public PaymentSchemeBase
{
    Q_OBJECT

public:
    explicit DefaultPaymentScheme(QObject* parent = nullptr);
    ~DefaultPaymentScheme() override;

    // A new payment on the current provider; false while a payment runs.
    bool start() override;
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

protected:
    void onPaymentWidgetButtonClicked();
    void onSecondButtonClick();
    virtual void onPaymentListViewFieldChanged(const QString& name, const QString& value);
    void onCheckErrorDone();
    void onCheckingComplete(AttributeList paymentAttributes) override;
    void onCheckingError(QString errorMsg) override;
    void onCheckingTimeout() override;
    void onPayingComplete(AttributeList paymentAttributes) override;
    void onPayingTimeout() override;
    // Prints the receipt and finishes the process a second later; once per
    // payment.
    void finishPayment();
    void onNeedEditImageField(const QString& fieldName, const QString& fieldCaption);
    void onNeedRemoveImageField(const QString& fieldName, const QString& fieldValue);

    // Whether the form as filled may be paid: every field valid and
    // something to pay.
    virtual bool payable() const;
    // Runs at the end of every new payment form, before the amount is put
    // in: schemes adjust the form or the commission here. Does nothing by
    // default.
    virtual void paymentWidgetCreated();
    // The pay buttons follow payable().
    void updatePayButtons();

    // The current payment form and its field list; null before the first.
    PaymentWidget* paymentForm() const;
    PaymentFieldListView* fieldList() const;

    // The check error form: "Close" returns to the form, the close button
    // abandons the payment.
    void showErrorForm(const QString& text);

private:
    // Builds a new payment form from the provider, the payment and the
    // check state; the caller sets the amount and the buttons and shows it.
    void createPaymentWidget();
    void amountEditorChanged() override;
    // The entered fields, amount and commission into the payment record.
    void fillPayment();

    // The forms belong to the view manager once shown: these only follow them.
    QPointer<PaymentWidget> m_paymentForm;
    QPointer<PaymentFieldListView> m_fieldList;
    QPointer<DialogWidget> m_pendingForm;
    // The provider's online check of this payment has passed: the form is
    // locked and the provider holds the values checked.
    bool m_checkPassed = false;
    // The form offers the precheck now (and not "Correct").
    bool m_precheckAvailable = false;
    QVariant m_subProcessInput;
    ImageFieldInput m_imageFields;
};
