/*
 * Carries a payment scheme through one run: the check form, the wait for an answer, the amount
 * editor, storing the payment, errors and the finish with its receipt. A run opens with
 * beginRun(), which resets the flags that the later steps read. The run number changes at each
 * start and stop, so callbacks queued for an earlier run can tell that they are stale. Whether
 * money has moved decides how a close ends the run: as a failure before, and through the receipt
 * check to a finish after.
 */
#include "paymentschemebase.h"

#include "amounteditor.h"
#include "receiptnotice.h"
#include "schemeforms.h"

#include <common/dueprint.h>
#include <common/fieldlist.h>
#include <common/utillity.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>

#include <QDate>
#include <QTimer>

namespace {

// How long a finish waits when no notice is shown; after a notice the delay is 0, as the operator
// has already clicked.
const int finishDelayMs = 1000;

} // namespace

PaymentSchemeBase::PaymentSchemeBase(QObject* parent)
    : AbstractPaymentProcess(parent)
{
}

PaymentSchemeBase::~PaymentSchemeBase() = default;

// Ends the run without reporting a result; the callers emit processFinished() themselves. The new
// run number disarms a deferred failure or a notice button that still belongs to this run.
bool PaymentSchemeBase::stop()
{
    // A success scheduled for the run ends with it.
    cancelDelayedFinish();
    ++m_run;
    emit abortChecking();
    setCustomerPhoneOrEmail(QString());
    setIdentifiedClient(IdentifiedClient());
    setActive(false);
    return true;
}

bool PaymentSchemeBase::repeatPayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

bool PaymentSchemeBase::duplicatePayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

// Refused during a run because it replaces the current payment. The fiscal flag is set only for a
// payment without a parent. The text about the missing template is built in either case but shown
// only if the receipt was not created.
bool PaymentSchemeBase::printDueReceipt(const Payment& payment)
{
    flowLog.info(Q_FUNC_INFO);
    if (isActive())
        return false;
    beginRun();
    m_payment = payment;
    m_payment.receiptDue = true;
    finishAfterReceipt(createPaymentReceipt(payment.parentPtId == 0),
                       tr("The receipt of payment No. %1 was not printed: the receipt template is missing or cannot be "
                          "read.")
                               .arg(payment.ptId)
                           + QLatin1Char(' ') + DuePrint::staysDue(DuePrint::Document::Receipt, payment.ptId));
    return true;
}

bool PaymentSchemeBase::customerTakesReceipt() const
{
    return true;
}

QString PaymentSchemeBase::fieldText(const QVariant& value)
{
    if (value.type() == QVariant::Date)
        return value.toDate().toString(Qt::ISODate);
    // A floating-point number handed over is an amount: the field holds it to
    // the cent, as the gateway takes it, never "5000.5" or "1e+06".
    if (value.type() == QVariant::Double || value.userType() == QMetaType::Float)
        return Utillity::toPlainAmountText(value.toDouble());
    return value.toString();
}

void PaymentSchemeBase::onCheckingError(QString errorMessage)
{
    flowLog.info(Q_FUNC_INFO);
    showFatalError(errorMessage);
}

void PaymentSchemeBase::onCheckingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    showFatalError(tr("Response waiting timeout"));
}

void PaymentSchemeBase::onPayingError(QString errorMessage)
{
    flowLog.info(Q_FUNC_INFO);
    showFatalError(errorMessage);
}

// Ignored when no run is active or a finish is under way, so a late click cannot turn a success
// into a failure.
void PaymentSchemeBase::onClose()
{
    flowLog.info(Q_FUNC_INFO);
    if (!isActive() || m_finishing)
        return;
    // Passing true does not hide an earlier miss: if a receipt of this run was not printed, the
    // notice still comes first.
    if (m_moneyMoved) {
        finishAfterReceipt(true);
        return;
    }
    endWithoutSuccess();
}

// Stops before the signal, so its receivers find the process already inactive.
void PaymentSchemeBase::endWithoutSuccess()
{
    stop();
    emit processFinished(false);
}

// Leaves the failure to the event loop, so the caller can return first. If the run is stopped or
// another begins meanwhile, the numbers differ and nothing happens.
void PaymentSchemeBase::endWithoutSuccessLater()
{
    const quint64 run = m_run;
    QTimer::singleShot(0, this, [this, run] {
        if (run == m_run)
            endWithoutSuccess();
    });
}

void PaymentSchemeBase::endWithSubProcess(bool isSuccess)
{
    if (!isSuccess) {
        endWithoutSuccess();
        return;
    }
    // Set before stop(), so a close that arrives while it emits abortChecking() is ignored.
    m_finishing = true;
    stop();
    emit processFinished(true);
}

void PaymentSchemeBase::beginRun()
{
    // Nothing the last run scheduled ends this one.
    cancelDelayedFinish();
    ++m_run;
    m_finishing = false;
    m_moneyMoved = false;
    // Starts true because moneyMoved() can only lower it: a run without receipts has none missing.
    m_receiptsPrinted = true;
    m_editorRangeSet = false;
    setActive(true);
}

bool PaymentSchemeBase::isFinishing() const
{
    return m_finishing;
}

// Both calculators get the same terms, so the two directions of the amount editor rest on one
// commission. A fixed part of 10 with 5 extra is charged as 15.
void PaymentSchemeBase::setCommission(double extraFixed)
{
    const Commission& commission = provider().commission;
    m_lowerCalculator.setCommission(commission.percent, commission.min, commission.fix + extraFixed);
    m_upperCalculator.setCommission(commission.percent, commission.min, commission.fix + extraFixed);
}

const LowerCommissionCalculator& PaymentSchemeBase::lowerCalculator() const
{
    return m_lowerCalculator;
}

const UpperCommissionCalculator& PaymentSchemeBase::upperCalculator() const
{
    return m_upperCalculator;
}

PaymentWidget* PaymentSchemeBase::createCheckForm(const FieldList& fields, const QString& buttonText, bool boldName,
                                                  const std::function<void()>& onSubmit)
{
    flowLog.info(Q_FUNC_INFO);
    m_checkFields = new PaymentFieldListView;
    m_checkFields->addPaymentFieldList(fields);
    connect(m_checkFields, &PaymentFieldListView::paymentFieldChanged, this, [this] {
        if (m_checkForm && m_checkFields)
            m_checkForm->setButtonEnable(m_checkFields->isValid());
    });

    m_checkForm = SchemeForms::createPaymentForm(*this, buttonText, boldName);
    m_checkForm->setPaymentFieldListView(m_checkFields);
    connect(m_checkForm, &BaseWidget::closeButtonClicked, this, &PaymentSchemeBase::onClose);
    // The handler keeps its own copy of onSubmit, so the caller's function object need not outlive
    // this call.
    connect(m_checkForm, &BaseWidget::buttonClicked, this, [this, onSubmit] {
        // A busy or invalid form does not check (a second click, Enter).
        if (m_checkForm && m_checkForm->isButtonEnable())
            onSubmit();
    });
    // Fields that hold valid values already need no edit.
    m_checkForm->setButtonEnable(m_checkFields->isValid());
    return m_checkForm;
}

PaymentWidget* PaymentSchemeBase::checkForm() const
{
    return m_checkForm;
}

FieldList PaymentSchemeBase::checkFormFields() const
{
    return m_checkFields ? m_checkFields->fields() : FieldList();
}

// True means that the check has started, not that it passed. The receipt flag is set before the
// payment is stored, and a payment that could not be stored is not checked.
bool PaymentSchemeBase::checkOnline(BaseWidget* form, int waitSeconds, int checkSeconds)
{
    flowLog.info(Q_FUNC_INFO);
    awaitAnswer(form, waitSeconds);
    m_payment.receiptDue = customerTakesReceipt();
    if (!addCheckPayment()) {
        showFatalError(tr("Payment was not stored"));
        return false;
    }
    startChecking(checkSeconds);
    return true;
}

void PaymentSchemeBase::awaitAnswer(BaseWidget* form, int waitSeconds)
{
    if (!form)
        return;
    // Nothing has moved yet: a close ends the run and what was typed in it.
    form->setCloseGivesUpInput(true);
    form->setWaitState(true, waitSeconds);
    // With 0 seconds the form waits without a limit from here.
    if (waitSeconds > 0) {
        // Through a member, once per form however often it waits.
        QObject::connect(form, &BaseWidget::waitTimeout, this, &PaymentSchemeBase::onAnswerWaitOver,
                         Qt::UniqueConnection);
    }
}

// Relies on sender(), so it works only when called by a form's signal; a direct call finds no form
// and returns.
void PaymentSchemeBase::onAnswerWaitOver()
{
    auto* form = qobject_cast<BaseWidget*>(sender());
    // A form replaced or no longer busy has had its answer.
    if (!form || form != currentWidget() || !form->isWaitState())
        return;
    flowLog.info(Q_FUNC_INFO);
    emit abortChecking();
    onCheckingTimeout();
}

CommissionCalculatorView* PaymentSchemeBase::createAmountEditor()
{
    m_amountEditor = new CommissionCalculatorView(true);
    connect(m_amountEditor, &AbstractCommissionCalculatorView::amountChanged, this,
            [this](double amount) { amountEdited(amount); });
    connect(m_amountEditor, &AbstractCommissionCalculatorView::toPayChanged, this,
            [this](double toPay) { toPayEdited(toPay); });
    return m_amountEditor;
}

CommissionCalculatorView* PaymentSchemeBase::amountEditor() const
{
    return m_amountEditor;
}

void PaymentSchemeBase::updateAmountEditor(double amount, bool writeAmount, bool writeToPay)
{
    AmountEditor::update(*this, m_amountEditor, toPayCalculator(), editorMinimum(), editorMaximum(), amount,
                         writeAmount, writeToPay);
}

// Replaces the scheme's own limits until the next beginRun(). The editor on screen takes the new
// range at the next updateAmountEditor().
void PaymentSchemeBase::setEditorRange(double minimum, double maximum)
{
    m_editorRangeSet = true;
    m_editorMinimum = minimum;
    m_editorMaximum = maximum;
}

double PaymentSchemeBase::editorMinimum() const
{
    return m_editorRangeSet ? m_editorMinimum : minAmount();
}

double PaymentSchemeBase::editorMaximum() const
{
    return m_editorRangeSet ? m_editorMaximum : maxAmount();
}

const AbstractCommissionCalculator& PaymentSchemeBase::toPayCalculator() const
{
    return m_lowerCalculator;
}

// Writes only the to-pay side, leaving what the operator is typing untouched.
void PaymentSchemeBase::amountEdited(double amount)
{
    updateAmountEditor(amount, false, true);
    amountEditorChanged();
}

// The reverse direction: the commission is added on top, so a to-pay of 100 with a commission of 3
// puts 103 in the amount.
void PaymentSchemeBase::toPayEdited(double toPay)
{
    updateAmountEditor(toPay + m_upperCalculator.commissionFor(toPay), true, false);
    amountEditorChanged();
}

void PaymentSchemeBase::amountEditorChanged()
{
}

// The button leads to onClose(), so an error shown after money has moved still ends through the
// receipt check and not as a failure.
void PaymentSchemeBase::showFatalError(const QString& text)
{
    flowLog.info(Q_FUNC_INFO, text);
    // The run has failed: a check still running must not bring another
    // form back over the error.
    emit abortChecking();
    DialogWidget* form =
        SchemeForms::createMessageForm(tr("Error"), text, tr("Close"), SchemeForms::CloseButton::Hidden);
    connect(form, &BaseWidget::buttonClicked, this, &PaymentSchemeBase::onClose);
    showWidget(form);
}

void PaymentSchemeBase::showPayWaitForm(bool closable)
{
    flowLog.info(Q_FUNC_INFO);
    DialogWidget* form = SchemeForms::createWaitForm(
        tr("Processing of payment..."), tr("Payment in process. Please, wait"), tr("Close"),
        closable ? SchemeForms::CloseButton::Shown : SchemeForms::CloseButton::Hidden);
    if (closable)
        connect(form, &BaseWidget::closeButtonClicked, this, &PaymentSchemeBase::onClose);
    form->setWaitState(true, 0);
    showWidget(form);
}

// The button is not connected here: the caller must do that on the returned form.
DialogWidget* PaymentSchemeBase::showPendingForm(const QString& goodsPlace)
{
    flowLog.info(Q_FUNC_INFO);
    DialogWidget* form = SchemeForms::createMessageForm(pendingPaymentTitle(), pendingPaymentText(goodsPlace),
                                                        tr("Close"), SchemeForms::CloseButton::Hidden);
    showWidget(form);
    return form;
}

// On false the error form is already up, so the caller has only to return.
bool PaymentSchemeBase::storePayment(const char* signature, const QString& failureLog)
{
    m_payment.receiptDue = customerTakesReceipt();
    const bool stored =
        failureLog.isEmpty() ? storeNewPayment(signature) : storeNewPayment(signature, failureLog);
    if (!stored)
        showFatalError(tr("Payment was not stored"));
    return stored;
}

void PaymentSchemeBase::finish()
{
    m_finishing = true;
    delayedFinish(finishDelayMs);
}

void PaymentSchemeBase::finishWithReceipt(bool fiscal)
{
    // Set before the receipt is created, so a close during printing is ignored.
    m_finishing = true;
    finishAfterReceipt(createPaymentReceipt(fiscal));
}

// Finishes directly only if this receipt and the earlier ones of the run were printed. After
// moneyMoved(false), a later printed receipt still brings the notice.
void PaymentSchemeBase::finishAfterReceipt(bool printed, const QString& notPrinted, ReceiptNotice::Document document)
{
    m_finishing = true;
    if (printed && m_receiptsPrinted) {
        delayedFinish(finishDelayMs);
        return;
    }
    DialogWidget* notice = ReceiptNotice::createForm(
        notPrinted.isEmpty() ? ReceiptNotice::paymentReceiptNotPrinted() : notPrinted, document);
    // Captured by value, so the button compares the run that showed the notice with the one
    // current at the click.
    const quint64 run = m_run;
    connect(notice, &BaseWidget::buttonClicked, this, [this, notice, run] {
        // One finish, whatever the clicks, and none for a run already over.
        if (run != m_run || !notice->isButtonEnable())
            return;
        notice->setButtonEnable(false);
        delayedFinish(0);
    });
    showWidget(notice);
}

// Called for each movement of money; one unprinted receipt counts for the rest of the run, so
// true, false, true leaves false.
void PaymentSchemeBase::moneyMoved(bool receiptPrinted)
{
    m_moneyMoved = true;
    m_receiptsPrinted = m_receiptsPrinted && receiptPrinted;
}
