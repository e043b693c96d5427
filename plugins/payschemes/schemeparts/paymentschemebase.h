#pragma once

#include <operationflow/abstractpaymentprocess.h>
#include <schemeparts/receiptnotice.h>

#include <forms/lowercommissioncalculator.h>
#include <forms/uppercommissioncalculator.h>

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class AbstractCommissionCalculator;
class BaseWidget;
class CommissionCalculatorView;
class DialogWidget;
class FieldList;
class PaymentFieldListView;
class PaymentWidget;

// The road every payment scheme shares, so that a scheme states only where
// its own road differs:
// - the run: the scheme's start() begins it (beginRun()); stop(), the
//   operator's close (onClose()) or its success end it; once the run is
//   finishing with success nothing ends it otherwise;
// - the provider's commission calculators;
// - the check form, whose fields a check-only payment carries to the gateway;
// - the amount editor, held to its range (minAmount()..maxAmount() unless
//   a scheme says otherwise);
// - the error, wait and pending forms, the store of a payment and the end
//   with its receipt;
// - the receipt that waits for the payment's final state: stored as due
//   with the payment, and printed from its details when no run printed it.
// Repeating or duplicating a stored payment is refused unless a scheme
// overrides it. A scheme changes the provider only by the values entered in
// its fields, builds m_payment, and keeps its handlers to itself: they answer
// its forms and the payment it follows. One object serves every run of its
// plug-in.
class PaymentSchemeBase : public AbstractPaymentProcess
{
    Q_OBJECT

public:
    explicit PaymentSchemeBase(QObject* parent = nullptr);
    ~PaymentSchemeBase() override;

    // Ends the run: a state poll stops and the customer's contact and the
    // client identified, which belong to one payment, are forgotten; always
    // true.
    bool stop() override;
    // Not supported: false, nothing done.
    bool repeatPayment(const Payment& payment) override;
    bool duplicatePayment(const Payment& payment) override;
    // A run of its own that prints the payment's receipt (a repeated
    // payment's is not fiscal) and finishes a second later; a receipt that
    // could not be made is told first. False while a run is active.
    bool printDueReceipt(const Payment& payment) override;

protected:
    // The operator ends the run: without success (endWithoutSuccess()), or,
    // once its money has moved, through finishAfterReceipt(). Nothing after
    // the run ended or once it is finishing with success.
    void onClose();
    // The run, or a start that failed, ends without success: stop() and
    // processFinished(false).
    void endWithoutSuccess();
    // A start() that cannot go on: the run ends without success once start()
    // has returned, on the next pass of the event loop, unless stop() or the
    // next start() came first.
    void endWithoutSuccessLater();
    // The run ends now as the payment it ran as a sub-process ended, whose
    // money and receipts were that payment's own: stop(), then
    // processFinished(isSuccess).
    void endWithSubProcess(bool isSuccess);

    // A check that failed or got no answer in time, and a payment that
    // failed, show the fatal error.
    void onCheckingError(QString errorMessage) override;
    void onCheckingTimeout() override;
    void onPayingError(QString errorMessage) override;

    // A value another process handed over, as the text of a field: a date
    // as "yyyy-MM-dd", the form provider fields take it in; a floating-point
    // number as an amount to the cent ("5000.50"); anything else as its text.
    static QString fieldText(const QVariant& value);

    // A new run, active, not finishing, its editor's range the scheme's own.
    void beginRun();
    // The run ends with success (finish(), finishAfterReceipt()): nothing
    // else ends it now. Only the next run clears it.
    bool isFinishing() const;

    // The provider's commission, its fixed part raised by extraFixed, into
    // both calculators.
    void setCommission(double extraFixed = 0);
    const LowerCommissionCalculator& lowerCalculator() const;
    const UpperCommissionCalculator& upperCalculator() const;

    // A new check form, whose fields a check-only payment carries to the
    // gateway: the provider's header (its name bold as asked), the fields
    // given, buttonText on the main button, enabled while the fields are
    // valid. Its close button ends the run; its main button, while enabled,
    // calls onSubmit. The caller shows it.
    PaymentWidget* createCheckForm(const FieldList& fields, const QString& buttonText, bool boldName,
                                   const std::function<void()>& onSubmit);
    PaymentWidget* checkForm() const;
    // The fields as entered on the check form.
    FieldList checkFormFields() const;
    // Whether the customer takes a receipt of each payment the scheme stores
    // (a sale's): the payment is stored with its receipt due
    // (Payment::receiptDue) from the moment the money moved until the
    // receipt came out, whether it prints at once or once the gateway made
    // the payment final. True by default.
    virtual bool customerTakesReceipt() const;

    // The online check of every scheme: stores m_payment as a check-only
    // payment and follows it at most checkSeconds polls; its outcome comes
    // to onCheckingComplete(), onCheckingError() or onCheckingTimeout().
    // form, whose press asked for the check, waits for it meanwhile
    // (awaitAnswer()). False, with the fatal error "Payment was not stored",
    // when it could not be stored.
    bool checkOnline(BaseWidget* form, int waitSeconds, int checkSeconds);
    // form is busy while it waits for an answer: until it is replaced with
    // waitSeconds 0, else at most waitSeconds, after which a form still shown
    // and busy has waited in vain: a running check stops and
    // onCheckingTimeout() tells the operator. One handler serves every wait
    // of a form, however often it waits. Its close, which would end the run
    // and what was typed in it, asks first.
    void awaitAnswer(BaseWidget* form, int waitSeconds);

    // A new amount editor for the form the scheme builds; the operator's
    // edits come to amountEdited() and toPayEdited(). The form owns it.
    CommissionCalculatorView* createAmountEditor();
    // The editor of the current form; null before one is made.
    CommissionCalculatorView* amountEditor() const;
    // Puts amount, clamped to the editor's range, and its to-pay value by
    // toPayCalculator() into the editor; only the sides asked for.
    void updateAmountEditor(double amount, bool writeAmount, bool writeToPay);
    // The editor's range: minAmount()..maxAmount() unless setEditorRange()
    // narrowed it for this run.
    void setEditorRange(double minimum, double maximum);
    double editorMinimum() const;
    double editorMaximum() const;
    // The calculator of the editor's to-pay value: the lower one.
    virtual const AbstractCommissionCalculator& toPayCalculator() const;
    // The operator's edit of the to-pay value: the amount follows, then
    // amountEditorChanged().
    virtual void toPayEdited(double toPay);
    // After every edit, for the buttons that follow the amounts. Does
    // nothing by default.
    virtual void amountEditorChanged();

    // The error form whose "Close" ends the run; a running check stops.
    void showFatalError(const QString& text);
    // The form of a payment that waits for its final state; its close
    // button, when shown, ends the run.
    void showPayWaitForm(bool closable);
    // Shows what a payment whose final state did not come in time tells the
    // operator (pendingPaymentText()); the caller connects its "Close".
    DialogWidget* showPendingForm(const QString& goodsPlace = QString());

    // Stores m_payment as a new payment; false, with the fatal error
    // "Payment was not stored", when it was not stored. failureLog as
    // storeNewPayment() takes it.
    bool storePayment(const char* signature, const QString& failureLog = QString());
    // The run ends with success a second later; nothing ends it otherwise
    // but stop() or the next start. For runs that moved no money or print
    // nothing at their end.
    void finish();
    // Prints the current payment's receipt (createPaymentReceipt()), then
    // finishAfterReceipt().
    void finishWithReceipt(bool fiscal);
    // The end of every run that moved money: it ends with success a second
    // later when its receipt, and every receipt moneyMoved() was told of,
    // was printed; a receipt that was not is told first (ReceiptNotice, of
    // the document named), notPrinted by default the payment's, and the
    // notice's "Close" ends it.
    void finishAfterReceipt(bool printed, const QString& notPrinted = QString(),
                            ReceiptNotice::Document document = ReceiptNotice::Document::Receipt);
    // Money of this run has moved before its end (a payment stored, its
    // receipt printed or not): from now on the run ends only with success,
    // through finishAfterReceipt(), the operator's close too.
    void moneyMoved(bool receiptPrinted);

private:
    // A form's wait for an answer ran out: if still unanswered, in vain.
    void onAnswerWaitOver();
    // The operator's edit of the amount: the to-pay value follows, then
    // amountEditorChanged().
    void amountEdited(double amount);

    LowerCommissionCalculator m_lowerCalculator;
    UpperCommissionCalculator m_upperCalculator;
    // The forms belong to the view manager once shown: these only follow them.
    QPointer<PaymentWidget> m_checkForm;
    QPointer<PaymentFieldListView> m_checkFields;
    QPointer<CommissionCalculatorView> m_amountEditor;
    // The range setEditorRange() gave this run, if any.
    bool m_editorRangeSet = false;
    double m_editorMinimum = 0;
    double m_editorMaximum = 0;
    // The run ends with success: nothing may end it otherwise now.
    bool m_finishing = false;
    // Money of the run has moved, and whether every receipt of it was printed.
    bool m_moneyMoved = false;
    bool m_receiptsPrinted = true;
    // Counts runs begun and stopped, so that a form of a run already over
    // ends nothing.
    quint64 m_run = 0;
};
