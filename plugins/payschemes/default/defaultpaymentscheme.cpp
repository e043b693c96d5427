/*
 * Runs one ordinary payment on a single form, from entering fields and amount to the receipt. A
 * press of the main button stores the payment at once or, where the provider wants a check, starts
 * the check first; a passed check brings back a locked form whose next press sends the payment.
 * m_checkPassed tells these two presses apart, and m_payment carries the amount and any link to a
 * repeated payment from form to form. The ways to success meet in finishPayment().
 */
#include "defaultpaymentscheme.h"

#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>
#include <schemeparts/schemeforms.h>

namespace {

// Polls of a payment's state, one a second, before the time-out.
const int stateCheckSeconds = 120;

} // namespace

DefaultPaymentScheme::DefaultPaymentScheme(QObject* parent)
    : PaymentSchemeBase(parent)
{
}

DefaultPaymentScheme::~DefaultPaymentScheme() = default;

// Refused while a run is active, so a running payment is not overwritten. State of the last run is
// cleared before the form is built; repeatPayment() and duplicatePayment() therefore fill
// m_payment after this returns.
bool DefaultPaymentScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    if (isActive())
        return false;
    beginRun();
    m_checkPassed = false;
    m_imageFields.clear();
    m_payment.clear();
    createPaymentWidget();
    updateAmountEditor(minAmount(), true, true);
    updatePayButtons();
    showWidget(m_paymentForm);
    return true;
}

// start() has already shown the form with the minimum amount; here the old payment's amount
// replaces it and is locked. The parent id set here later keeps the amount locked after a failed
// check and makes the receipt non-fiscal.
bool DefaultPaymentScheme::repeatPayment(const Payment& payment)
{
    flowLog.info(Q_FUNC_INFO);
    if (!start()) {
        endWithoutSuccess();
        return false;
    }
    m_payment.parentPtId = payment.ptId;
    m_payment.parentUserId = payment.userId;
    m_payment.comment = tr("repeat payment %1").arg(payment.ptId);
    m_payment.amount = payment.amount;
    amountEditor()->setEnabled(false);
    // Stored payments carry gateway amounts and the editor works in dealer units, hence the
    // conversion.
    updateAmountEditor(convertGateToDealerAmount(m_payment.amount), true, true);
    updatePayButtons();
    return true;
}

// Takes over just the amount. No parent is set, so this counts as a new payment: the amount stays
// editable and the receipt is fiscal.
bool DefaultPaymentScheme::duplicatePayment(const Payment& payment)
{
    flowLog.info(Q_FUNC_INFO);
    if (!start()) {
        endWithoutSuccess();
        return false;
    }
    m_payment.amount = payment.amount;
    updateAmountEditor(convertGateToDealerAmount(m_payment.amount), true, true);
    updatePayButtons();
    return true;
}

// The commission is worked out on the provider's minimum and added to it: a minimum of 100 with a
// commission of 3 gives 103.
double DefaultPaymentScheme::minAmount() const
{
    const double minimum = getProviderMinAmount();
    return minimum + upperCalculator().commissionFor(minimum);
}

double DefaultPaymentScheme::maxAmount() const
{
    const double maximum = getProviderMaxAmount();
    return maximum + upperCalculator().commissionFor(maximum);
}

void DefaultPaymentScheme::onPaymentWidgetButtonClicked()
{
    flowLog.info(Q_FUNC_INFO);
    // One press, one payment: the buttons stay locked from the press until
    // its outcome, so a second click or Enter finds them disabled.
    if (!isActive() || isFinishing() || !m_paymentForm || !m_paymentForm->isButtonEnable())
        return;
    m_paymentForm->setButtonEnable(false);
    m_paymentForm->setSecondButtonEnable(false);

    // Nothing has been stored yet, so the buttons get their state back and the operator can change
    // the amount.
    if (!checkEnoughMoney(amountEditor()->amount())) {
        updatePayButtons();
        return;
    }
    // After a completed check the form is locked and the provider holds the
    // values that were checked.
    if (!m_checkPassed)
        setFields(m_fieldList->fields());
    fillPayment();

    // Three cases: without a check the payment is stored now; with a check not yet passed this
    // press just starts it, and onCheckingComplete() or an error page follows; after a passed
    // check the payment is sent.
    if (!provider().isCheck(QString())) {
        if (!storePayment(Q_FUNC_INFO))
            return;
    } else if (!m_checkPassed) {
        checkOnline(m_paymentForm, 0, stateCheckSeconds);
        return;
    } else if (!sendCheckedPayment()) {
        showFatalError(tr("Payment was not stored"));
        return;
    }

    // A provider with a final state keeps the operator on the wait page until onPayingComplete()
    // or onPayingTimeout(). Otherwise the receipt follows at once.
    if (provider().isWaitForFinal()) {
        startPaying(stateCheckSeconds);
        showPayWaitForm(false);
        return;
    }
    m_paymentForm->setWaitState(true, 0);
    finishPayment();
}

// Leads from the error page back to an editable form. m_checkPassed must be reset, or the next
// press would send the payment without checking the changed values.
void DefaultPaymentScheme::onCheckErrorDone()
{
    flowLog.info(Q_FUNC_INFO);
    if (!isActive())
        return;
    m_checkPassed = false;
    createPaymentWidget();
    updateAmountEditor(convertGateToDealerAmount(m_payment.amount), true, true);
    // A repeated payment keeps its amount on every form.
    if (m_payment.parentPtId != 0)
        amountEditor()->setEnabled(false);
    updatePayButtons();
    showWidget(m_paymentForm);
}

// Builds the form again with the checked amount and locks fields and amount, so what is sent is
// what was checked. The flag is set before the form and its buttons are made.
void DefaultPaymentScheme::onCheckingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    flowLog.info(Q_FUNC_INFO);
    m_checkPassed = true;
    createPaymentWidget();
    updateAmountEditor(convertGateToDealerAmount(m_payment.amount), true, true);
    m_fieldList->setEnabled(false);
    amountEditor()->setEnabled(false);
    updatePayButtons();
    showWidget(m_paymentForm);
}

void DefaultPaymentScheme::onCheckingError(QString errorMsg)
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(errorMsg);
}

void DefaultPaymentScheme::onCheckingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(tr("Response waiting timeout"));
}

void DefaultPaymentScheme::onPayingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    finishPayment();
}

void DefaultPaymentScheme::onPayingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    // The payment stands in the database and the handler goes on with it:
    // its receipt is due.
    m_pendingForm = showPendingForm();
    connect(m_pendingForm, &BaseWidget::buttonClicked, this, &DefaultPaymentScheme::finishPayment);
}

// Can be called by the final state and by the button of the pending page, one after the other; the
// first call wins and the second returns here.
void DefaultPaymentScheme::finishPayment()
{
    if (isFinishing())
        return;
    // The pending page may still be showing while the receipt is handled, so its button is
    // switched off.
    if (m_pendingForm)
        m_pendingForm->setButtonEnable(false);
    // A repeated payment's receipt is not fiscal.
    finishWithReceipt(m_payment.parentPtId == 0);
}

// "Close" returns to the form through onCheckErrorDone(), while the window's close button goes to
// onClose().
void DefaultPaymentScheme::showErrorForm(const QString& text)
{
    flowLog.info(Q_FUNC_INFO, text);
    DialogWidget* form =
        SchemeForms::createMessageForm(tr("Error"), text, tr("Close"), SchemeForms::CloseButton::Shown);
    connect(form, &BaseWidget::buttonClicked, this, &DefaultPaymentScheme::onCheckErrorDone);
    connect(form, &BaseWidget::closeButtonClicked, this, &DefaultPaymentScheme::onClose);
    showWidget(form);
}

// The commission is the difference between the full and the to-pay amount: 105 with 100 to pay
// gives 5.
void DefaultPaymentScheme::fillPayment()
{
    const double amount = amountEditor()->amount();
    fillPreparedPayment(m_payment, amount, amount - amountEditor()->toPay());
}
