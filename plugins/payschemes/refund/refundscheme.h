#pragma once

#include <schemeparts/paymentschemebase.h>

#include <common/findedpayment.h>

#include <QPointer>
#include <QString>
#include <QStringList>

class DialogWidget;

// Hands back in cash the amount of a stored payment that failed at the
// gateway: it checks the payment, the cash box and the fiscal record, asks
// the operator (naming the pay-outs whose owed cash it would take),
// registers the cash-out (the payment becomes refunded, its return check
// due) and has the fiscal return check printed. For a refunded payment it
// offers the documents kept in its refund folder instead, or says that
// there are none, and prints its return check again while that never came
// out. The payment service
// reaches it for a payment of the signed-in operator from the history; one
// object serves every refund.
class RefundScheme : public PaymentSchemeBase
{
    Q_OBJECT

public:
    explicit RefundScheme(QObject* parent = nullptr);
    ~RefundScheme() override;

    // Only logs: a refund begins with repeatPayment(); always true.
    bool start() override;

    // The refund of the payment: the question, or the reason it cannot be
    // made. False, with no form, for a payment the operator cannot refund:
    // another operator's, or one that did not fail after it was sent.
    bool repeatPayment(const Payment& payment) override;
    // The print question for the documents of a refunded payment; false
    // for any other.
    bool copyRecipe(const Payment& payment, bool fiscal) override;
    // A run of its own that prints the return check of a refunded payment
    // and finishes a second later; a return check that could not be built is
    // told first. False for any other payment, or while a run is active.
    bool printDueReceipt(const Payment& payment) override;

    // Nothing is paid in: 0.
    double minAmount() const override;
    double maxAmount() const override;

    // The text of the file templateName in the folder templateDir; empty
    // when it cannot be read.
    QString loadReceiptTempate() override;

protected:
    void onRefundAccept();
    void onRefundPrint();

private:
    // The question for the refund, the box holding inBox.
    void showRefundTodayForm(double inBox);
    // What the refund would take of the cash owed to pay-outs the gateway
    // has paid and the operator has not handed out yet, or maybe owed to
    // pay-outs not final yet, from the box holding inBox (or that this
    // could not be read); empty when it takes none of it.
    QString owedCashTaken(double inBox) const;
    void showRefundPrintForm();
    // What is said in place of the print question, or after its "Yes", when
    // the refund folder holds no document to print.
    QString noDocumentsText() const;
    // The texts of the documents in the payment's refund folder, by file
    // name; its empty or unreadable files are none.
    QStringList refundDocuments();
    void showRefundErrorForm(const QString& text);
    // A question as the current form, not shown yet: "Yes" goes to onYes,
    // "No" and the close button end the process.
    void createQuestion(const QString& title, const QString& text, void (RefundScheme::*onYes)());
    // The payment of the signed-in operator as the database holds it now;
    // false when it is not there or not that operator's.
    bool readOwnPayment(const Payment& payment, FindedPayment& stored);
    // The cash the payment brought, in dealer units, rounded to cents as the
    // cash-out takes it: the rate of the payment's own provider.
    double refundAmount() const;
    QString refundFolder() const;
    // Emits the payment's return check, due until it came out; false, with
    // nothing emitted, when the refund template gives no text.
    bool printReturnCheck();
    QString providerName() const;
    QString fillRefundTemplate(const QString& text);
    QPointer<DialogWidget> currentForm;
    QString templateName;
    QString templateDir;
};
