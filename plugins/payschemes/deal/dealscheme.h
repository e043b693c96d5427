#pragma once

#include <imagepages/imagefieldinput.h>
#include <schemeparts/paymentschemebase.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class DialogWidget;
class MultiPaymentsTable;
class PaymentFieldListView;
class PaymentWidget;
class SplitPaymentWidget;

// A deal of the firm editions: the provider's fields, the deal amount and
// the largest amount of one payment, a confirmation page with the deal split
// into payments, an optional test payment of the minimum, and at last every
// payment of the deal stored at once with a fiscal receipt each. Amounts on
// the pages are to-pay values in dealer units; the payments carry gateway
// amounts. One object serves every deal of its plug-in; start() resets it.
//
// The editions differ in the fields page and its checks, in what "Proceed"
// on it does and in one receipt placeholder: the protected virtuals. Texts
// are translated in the context of the edition's own class.
class DealScheme : public PaymentSchemeBase
{
    Q_OBJECT

public:
    DealScheme();
    ~DealScheme() override;

    // Takes prefilled fields from the input data (a map of field names to
    // values) and shows the fields page; always true.
    bool start() override;
    // Also forgets the input data; always true.
    bool stop() override;
    // Hands the image request to the image input and starts it.
    void startSubProcess() override;
    // Puts the image file the image input made into its field.
    void finishSubProcess(bool isSuccess) override;

    // A new deal; the stored payment is not used.
    bool duplicatePayment(const Payment& payment) override;
    // The provider's minimum with the commission on top, and its maximum,
    // in dealer units.
    double minAmount() const override;
    double maxAmount() const override;
    // The template with the standard placeholders and the deal's own.
    QString getReceiptText() override;

    // The payments of a deal of total to-pay units, none with a to-pay part
    // above limit, each at least the to-pay minimum where that can be, at
    // most 101; split in cents. None for a limit below a cent: every
    // payment pays the provider something.
    QList<Payment> splitPaymentsByLimit(double total, double limit) const;

protected:
    void onFieldsChanged(QString name, QString value);
    void onCheckDataComplete();
    void onPrintPrecheck();
    void onMakeTestPayment();
    void onAbortTestPayment();
    // "Proceed" on the fields page: the amount page.
    virtual void onFieldsComplete();
    void onTotalAmountChanged(double amount);
    void onSplitAmountChanged(double amount);
    void showCheckDataForm();
    void showEnterSum();
    void showFieldsForm();
    void onPayingComplete(AttributeList paymentAttributes) override;
    void onPayingError(QString errorMessage) override;
    void onPayingTimeout() override;
    void testPaymentComplete();
    void onNeedEditImageField(const QString& fieldName, const QString& fieldCaption);
    void onNeedRemoveImageField(const QString& fieldName, const QString& filePath);

    // The editor list of the fields page.
    virtual PaymentFieldListView* createFieldListView();
    // The commission line of the fields and amount pages.
    virtual QString commissionText() const;
    // Whether the fields page may go on; marks what is wrong.
    virtual bool checkFields();
    // Whether the receipt fills "%%agreement_date%%".
    virtual bool fillsAgreementDate() const;
    virtual SplitPaymentWidget* createSplitPaymentWidget() const;
    virtual MultiPaymentsTable* createPaymentsTable() const;

    // The error page; "Close" leads to next.
    void showErrorForm(const QString& message, void (DealScheme::*next)());
    // The fields page and its editor list; null before the first.
    PaymentWidget* fieldsForm() const;
    PaymentFieldListView* fieldList() const;

private:
    // The to-pay part of minAmount(): the least one payment of the deal.
    double minToPay() const;
    // Whether the test payment of minAmount() pays the provider something.
    bool offersTestPayment() const;
    void updatePayments();
    void updateEnterSumButton();
    // The amount editors, while the amount page is there, hold what they show.
    bool amountsAcceptable() const;
    void showWaitForm();

    // The pages belong to the view manager once shown: these only follow them.
    QPointer<PaymentWidget> m_fieldsForm;
    QPointer<SplitPaymentWidget> enterSumForm;
    QPointer<DialogWidget> checkDataForm;
    QPointer<DialogWidget> waitForm;
    QPointer<PaymentFieldListView> m_fieldList;
    double dealAmount = 0;
    double maxPaymentAmount = 0;
    QList<Payment> payments;
    QVariant subProcessInput;
    ImageFieldInput m_imageFields;
    // A test payment runs: its outcome is awaited.
    bool m_testPaymentRunning = false;
    // "Pay" was pressed: the deal is never stored twice.
    bool m_payPressed = false;
};
