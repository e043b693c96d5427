#include "defaultpaymentscheme.h"

#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/lowercommissioncalculator.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/uppercommissioncalculator.h>
#include <operationflow/flowlog.h>
#include <schemeparts/schemeforms.h>

namespace {

// Polls of a payment's state, one a second, before the time-out.
const int stateCheckSeconds = 120;
const int finishDelayMs = 1000;

// A message form of the flow, "Close" as its main button.
DialogWidget* createMessageForm(const QString& title, const QString& text)
{
    return SchemeForms::createMessageForm(title, text, DefaultPaymentScheme::tr("Close"),
                                          SchemeForms::CloseButton::Shown);
}

} // namespace

DefaultPaymentScheme::DefaultPaymentScheme(QObject* parent)
    : AbstractPaymentProcess(parent)
    , lowerCalculator(new LowerCommissionCalculator)
    , upperCalculator(new UpperCommissionCalculator)
{
}

DefaultPaymentScheme::~DefaultPaymentScheme()
{
    delete lowerCalculator;
    delete upperCalculator;
}

bool DefaultPaymentScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    if (m_active)
        return false;
    checkPassed = false;
    m_finishing = false;
    m_createdImageFiles.clear();
    m_payment.clear();
    createPaymentWidget();
    updateCommissionCalculatorView(minAmount(), true, true);
    updatePaymentWidgetButton();
    showWidget(paymentForm);
    m_active = true;
    return true;
}

bool DefaultPaymentScheme::stop()
{
    emit abortChecking();
    // A customer's contact belongs to one payment: neither the next payment
    // nor a receipt copy may go to it.
    m_customerPhoneOrEmail.clear();
    m_active = false;
    return true;
}

bool DefaultPaymentScheme::repeatPayment(const Payment& payment)
{
    flowLog.info(Q_FUNC_INFO);
    if (!start()) {
        stop();
        emit processFinished(false);
        return false;
    }
    m_payment.parentPtId = payment.ptId;
    m_payment.parentUserId = payment.userId;
    m_payment.comment = tr("repeat payment %1").arg(payment.ptId);
    m_payment.amount = payment.amount;
    commissionView->setEnabled(false);
    updateCommissionCalculatorView(convertGateToDealerAmount(m_payment.amount), true, true);
    updatePaymentWidgetButton();
    return true;
}

bool DefaultPaymentScheme::duplicatePayment(const Payment& payment)
{
    flowLog.info(Q_FUNC_INFO);
    if (!start()) {
        stop();
        emit processFinished(false);
        return false;
    }
    m_payment.amount = payment.amount;
    updateCommissionCalculatorView(convertGateToDealerAmount(m_payment.amount), true, true);
    updatePaymentWidgetButton();
    return true;
}

double DefaultPaymentScheme::minAmount() const
{
    const double minimum = getProviderMinAmount();
    return minimum + upperCalculator->commissionFor(minimum);
}

double DefaultPaymentScheme::maxAmount() const
{
    const double maximum = getProviderMaxAmount();
    return maximum + upperCalculator->commissionFor(maximum);
}

void DefaultPaymentScheme::onPaymentWidgetButtonClicked()
{
    flowLog.info(Q_FUNC_INFO);
    // One press, one payment: the buttons stay locked from the press until
    // its outcome, so a second click or Enter finds them disabled.
    if (!m_active || m_finishing || !paymentForm || !paymentForm->isButtonEnable())
        return;
    paymentForm->setButtonEnable(false);
    paymentForm->setSecondButtonEnable(false);

    if (!checkEnoughMoney(commissionView->amount())) {
        updatePaymentWidgetButton();
        return;
    }
    // After a completed check the form is locked and the provider holds the
    // values that were checked.
    if (!checkPassed)
        m_provider.fields = fieldListView->fields();
    fillPayment();

    if (!m_provider.isCheck(QString())) {
        if (!storeNewPayment(Q_FUNC_INFO)) {
            showStoreError();
            return;
        }
    } else if (!checkPassed) {
        if (!addCheckPayment()) {
            showStoreError();
            return;
        }
        startChecking(stateCheckSeconds);
        paymentForm->setWaitState(true, 0);
        return;
    } else if (!sendCheckedPayment()) {
        showStoreError();
        return;
    }

    if (m_provider.isWaitForFinal()) {
        startPaying(stateCheckSeconds);
        showPayWaitForm();
        return;
    }
    paymentForm->setWaitState(true, 0);
    finishPayment();
}

void DefaultPaymentScheme::onPaymentWidgetCloseClicked()
{
    flowLog.info(Q_FUNC_INFO);
    // A payment whose receipt is out is finishing with success already.
    if (!m_active || m_finishing)
        return;
    stop();
    emit processFinished(false);
}

void DefaultPaymentScheme::onCheckErrorDone()
{
    flowLog.info(Q_FUNC_INFO);
    if (!m_active)
        return;
    checkPassed = false;
    createPaymentWidget();
    updateCommissionCalculatorView(convertGateToDealerAmount(m_payment.amount), true, true);
    // A repeated payment keeps its amount on every form.
    if (m_payment.parentPtId != 0)
        commissionView->setEnabled(false);
    updatePaymentWidgetButton();
    showWidget(paymentForm);
}

void DefaultPaymentScheme::onCheckingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    flowLog.info(Q_FUNC_INFO);
    checkPassed = true;
    createPaymentWidget();
    updateCommissionCalculatorView(convertGateToDealerAmount(m_payment.amount), true, true);
    fieldListView->setEnabled(false);
    commissionView->setEnabled(false);
    updatePaymentWidgetButton();
    showWidget(paymentForm);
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

void DefaultPaymentScheme::onPayingError(QString errorMsg)
{
    showPayErrorForm(errorMsg);
    connect(errorForm, &BaseWidget::buttonClicked, this, &DefaultPaymentScheme::onPaymentWidgetCloseClicked);
}

void DefaultPaymentScheme::onPayingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    // The payment stands in the database and the handler goes on with it:
    // its receipt is due.
    errorForm = createMessageForm(pendingPaymentTitle(), pendingPaymentText());
    errorForm->setCloseButtonVisible(false);
    connect(errorForm, &BaseWidget::buttonClicked, this, &DefaultPaymentScheme::finishPayment);
    showWidget(errorForm);
}

void DefaultPaymentScheme::finishPayment()
{
    if (m_finishing)
        return;
    m_finishing = true;
    if (errorForm)
        errorForm->setButtonEnable(false);
    // A repeated payment's receipt is not fiscal.
    createPaymentReceipt(m_payment.parentPtId == 0);
    delayedFinish(finishDelayMs);
}

void DefaultPaymentScheme::showErrorForm(const QString& text)
{
    flowLog.info(Q_FUNC_INFO, text);
    errorForm = createMessageForm(tr("Error"), text);
    errorForm->setCloseButtonVisible(true);
    connect(errorForm, &BaseWidget::buttonClicked, this, &DefaultPaymentScheme::onCheckErrorDone);
    connect(errorForm, &BaseWidget::closeButtonClicked, this, &DefaultPaymentScheme::onPaymentWidgetCloseClicked);
    showWidget(errorForm);
}

void DefaultPaymentScheme::showPayErrorForm(const QString& text)
{
    flowLog.info(Q_FUNC_INFO, text);
    errorForm = createMessageForm(tr("Error"), text);
    errorForm->setCloseButtonVisible(false);
    showWidget(errorForm);
}

void DefaultPaymentScheme::showPayWaitForm()
{
    flowLog.info(Q_FUNC_INFO);
    waitForm = createMessageForm(tr("Processing of payment..."), tr("Payment in process. Please, wait"));
    waitForm->setCloseButtonVisible(false);
    waitForm->setWaitState(true, 0);
    showWidget(waitForm);
}

void DefaultPaymentScheme::fillPayment()
{
    const double amount = commissionView->amount();
    fillPreparedPayment(m_payment, amount, amount - commissionView->toPay());
}

void DefaultPaymentScheme::showStoreError()
{
    showPayErrorForm(tr("Payment was not stored"));
    connect(errorForm, &BaseWidget::buttonClicked, this, &DefaultPaymentScheme::onPaymentWidgetCloseClicked);
}
