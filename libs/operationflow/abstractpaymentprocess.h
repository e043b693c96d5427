#pragma once

#include <operationflow/identifiedclient.h>
#include <operationflow/operationflow.h>
#include <operationflow/operationflow_global.h>
#include <operationflow/receipttemplate.h>

#include <common/attribute.h>
#include <common/payment.h>
#include <common/printablepaymentreceipt.h>
#include <common/provider.h>

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

struct HeldOperator;

// Base of every payment scheme: the provider picked and the payment being
// built, amount conversions between the dealer, gateway and provider
// currencies, the balance check, the check-only payment, following a stored
// payment's state (results arrive in the six on* handlers), and the receipt
// built from a template.
class OPERATIONFLOW_EXPORT AbstractPaymentProcess : public OperationFlow
{
    Q_OBJECT

public:
    explicit AbstractPaymentProcess(QObject* parent = nullptr);
    ~AbstractPaymentProcess() override;

    // Starts this scheme on a stored payment to repeat it; false when the
    // scheme does not support it.
    virtual bool repeatPayment(const Payment& payment) = 0;
    // Starts this scheme with a new payment filled from a stored one.
    virtual bool duplicatePayment(const Payment& payment) = 0;
    // Prints a copy of a stored payment's receipt and finishes 100 ms later.
    virtual bool copyRecipe(const Payment& payment, bool fiscal);
    // Hands out the cash of a stored pay-out the gateway has paid and
    // prints its cash-out order, once; false when the scheme pays nothing
    // out.
    virtual bool handOutCash(const Payment& payment);
    // Prints the receipt of a stored payment that was due and never came out
    // (Payment::receiptDue), as the payment's own, then finishes; once it
    // came out it is due no more. False when the scheme prints no such
    // receipt.
    virtual bool printDueReceipt(const Payment& payment);
    // The amount range the scheme accepts, in dealer units.
    virtual double minAmount() const = 0;
    virtual double maxAmount() const = 0;
    // Emits printReceipt() with the receipt of the current payment (by
    // default printPaymentReceipt()); false, with nothing emitted, when
    // there is no receipt to print.
    virtual bool createPaymentReceipt(bool fiscal);
    // Emits printReceipt() with the payment's receipt: false when there is
    // no receipt text (no template, or one that cannot be read). It is the
    // due receipt of a payment whose receipt is due (Payment::receiptDue).
    bool printPaymentReceipt(bool fiscal);
    // The receipt text: the template with the standard placeholders filled;
    // empty when there is no template.
    virtual QString getReceiptText();
    // The receipt template of the provider, found under
    // "../templates/<language>/"; empty when there is none.
    virtual QString loadReceiptTempate();
    // One "name: value" line per printable attribute.
    virtual QString attributesToString(AttributeList attributes);

    // The provider of the next payment, with the fields its schemes read as
    // money marked so (MoneyFields).
    void setProvider(const Provider& provider);
    const Provider& provider() const;
    void setUserCurrencyId(int currencyId);
    int userCurrencyId() const;
    void setNeedEnterCustomerPhone(bool need);
    // The client an identification named for this run: every payment the
    // run makes from now on (fillPreparedPayment(), addCheckPayment())
    // carries him. Kept until it is set again: the run's end forgets him.
    void setIdentifiedClient(const IdentifiedClient& client);
    const IdentifiedClient& identifiedClient() const;

    // Conversions through the provider's rate, without rounding.
    double convertDealerToGateAmount(double amount) const;
    double convertGateToDealerAmount(double amount) const;
    double convertGateToProviderAmount(double amount) const;
    QString convertDealerToProviderAmountStr(double amount, bool form) const;
    bool needShowProviderAmount();
    // The provider's limits in dealer units.
    double getProviderMinAmount() const;
    double getProviderMaxAmount() const;

    // Whether this run, in progress, follows that stored payment's state
    // (startChecking(), startPaying()): its form tells the operator what
    // becomes of it. A run that only stored it, or stopped following it,
    // does not.
    bool carriesPayment(qlonglong ptId, qint32 userId) const;

    // True when the active operator's balance and overdraft cover amount (in
    // cents). Otherwise, a balance not read included, the handler object
    // raises paymentResultError with code 4 and the answer is false.
    bool checkEnoughMoney(double amount);
    // Stores the current payment as check-only, with the client identified,
    // and keeps its new id; false when the database refused it.
    bool addCheckPayment();
    // Turns the stored check-only payment into a real one, its receipt due
    // as Payment::receiptDue says; false when there is no such payment or the
    // database refused.
    bool sendCheckedPayment();
    // Marks the stored check-only payment as rejected by the operator.
    void cancelCheckedPayment();
    // Follow the current payment's state for at most seconds polls. A
    // payment that was not stored, or whose send failed, ends at once in
    // onCheckingError or onPayingError; so does a check whose request did
    // not reach the gateway. A payment keeps waiting for the gateway; one
    // that waits to be sent while the gateway holds its operator back ends
    // at once in onPayingTimeout().
    void startChecking(int seconds);
    void startPaying(int seconds);

    // What a payment whose final state did not come in time tells the
    // operator, so that nobody takes it again: it is stored and will be sent
    // when the gateway answers, or, while the gateway holds its operator
    // back (a payment followed then ends at once in onPayingTimeout()), it
    // is held back, in the words of the window that tells the refusal.
    // goodsPlace says where the scheme's voucher or token will be.
    QString pendingPaymentTitle() const;
    QString pendingPaymentText(const QString& goodsPlace = QString()) const;

    // One substitution of the receipt rules (ReceiptTemplate) in text.
    static void replaceOrRemoveTag(QString& text, const QString& tag, const QString& value);

public slots:
    virtual void setCustomerPhoneOrEmail(const QString& customerPhoneOrEmail);

signals:
    void printReceipt(PrintablePaymentReceipt receipt);
    // Stops every state checker of this process without a result.
    void abortChecking();

protected:
    // The template with the standard placeholders filled in one pass;
    // schemes that add placeholders of their own go on with the result.
    ReceiptTemplate fillReceiptTemplate(const QString& templateText);
    // The payment's fields as receipt lines, "caption: value" each, values
    // as shown (Field::shownValue: a list's text, money as money is shown).
    QString fieldLines() const;
    // The receipt template at path, read as UTF-8; empty, and the reason
    // logged under the caller's signature, when there is no such file (or no
    // path) or it cannot be read.
    QString readReceiptTemplate(const char* signature, const QString& path) const;
    // An amount in dealer units as a receipt shows it: with the currency
    // code, and the provider's amount in parentheses when that differs.
    QString receiptAmountText(double amount);
    // The placeholders of the dealer's and the point's settings with their
    // values, in receipt order.
    static QList<QPair<QString, QString>> settingPlaceholders();
    // The fields every new payment shares, so each scheme sets only its own:
    // the operator, the provider, amount and commission (dealer units, stored
    // in gateway units), the prepared state and the client identified.
    void fillPreparedPayment(Payment& payment, double amount, double commission) const;
    // Stores m_payment as a new payment and keeps its number in it; false,
    // with failureLog (or "Payment for provider ... was not stored") logged
    // under the caller's signature, when it is not stored.
    bool storeNewPayment(const char* signature);
    bool storeNewPayment(const char* signature, const QString& failureLog);

    // The outcome of the check or payment followed (startChecking(),
    // startPaying()).
    virtual void onCheckingComplete(AttributeList paymentAttributes);
    virtual void onCheckingError(QString errorMessage);
    virtual void onCheckingTimeout();
    virtual void onPayingComplete(AttributeList paymentAttributes);
    virtual void onPayingError(QString errorMessage);
    virtual void onPayingTimeout();

    // The scheme changes the provider only by the values entered in its
    // fields.
    void setFields(const FieldList& fields);
    void setFieldValue(const QString& name, const QString& value);
    // Whether the payment form offers the customer's phone or e-mail, and
    // what the operator entered there.
    bool needEnterCustomerPhone() const;
    QString customerPhoneOrEmail() const;

    // The payment being built, stored or followed.
    Payment m_payment;

private slots:
    void onCheckerComplete(qlonglong ptId, AttributeList paymentAttributes);
    void onCheckerError(qlonglong ptId, QString errorMsg);
    void onCheckerTimeout(qlonglong ptId);
    void reportStoreFailure();

private:
    // Whether the gateway holds the payment's operator back, and then who he
    // is and why.
    bool isOperatorHeld(HeldOperator& held) const;
    // A field's or attribute's value as the receipt prints it: a card number
    // masked where the provider's details hide them (a card transfer).
    QString receiptValue(const QString& value) const;
    void startFollowing(int seconds, const QList<PaymentStateCode::CodeId>& completeStates,
                        const QList<PaymentStateCode::CodeId>& errorStates, bool endWhenGatewayUnreachable);

    int m_userCurrencyId = -1;
    Provider m_provider;
    bool m_needEnterCustomerPhone = false;
    QString m_customerPhoneOrEmail;
    IdentifiedClient m_identifiedClient;
    // True while a payment is followed, false while a check is.
    bool m_paying = false;
    // A check-only payment whose send was refused: following it would only
    // wait for the time-out.
    qlonglong m_unsentCheckPtId = 0;
    // The failure waiting to be reported to the scheme; abortChecking()
    // drops it like a running checker.
    QString m_pendingStoreFailure;
    // The checker following the payment now; it deletes itself once done.
    QPointer<QObject> m_follower;
};
