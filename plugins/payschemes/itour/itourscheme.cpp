#include "itourscheme.h"

#include "itoursplit.h"

#include <schemeparts/amounteditor.h>
#include <schemeparts/schemeforms.h>

#include <common/utillity.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/labelfieldview.h>
#include <forms/lowercommissioncalculator.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/uppercommissioncalculator.h>
#include <operationflow/flowlog.h>

namespace {

const int findFormHelpId = 90;
const int findWaitSeconds = 60;
// Polls of the check's state, one a second, before the time-out.
const int checkSeconds = 120;
const int finishDelayMs = 1000;

} // namespace

ItourScheme::ItourScheme()
    : AbstractPaymentProcess(nullptr)
    , lowerCalculator(new LowerCommissionCalculator)
    , upperCalculator(new UpperCommissionCalculator)
{
}

ItourScheme::~ItourScheme()
{
    delete lowerCalculator;
    delete upperCalculator;
}

bool ItourScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    m_payPressed = false;
    m_finishing = false;
    showFindForm();
    return true;
}

bool ItourScheme::stop()
{
    flowLog.info(Q_FUNC_INFO);
    emit abortChecking();
    // A customer's contact belongs to one payment.
    m_customerPhoneOrEmail.clear();
    return true;
}

bool ItourScheme::repeatPayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

bool ItourScheme::duplicatePayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

double ItourScheme::minAmount() const
{
    return getProviderMinAmount();
}

double ItourScheme::maxAmount() const
{
    return maxPayAmount;
}

void ItourScheme::showFindForm()
{
    maxPayAmount = getProviderMaxAmount();
    flowLog.info(Q_FUNC_INFO);

    findFieldListView = new PaymentFieldListView;
    findFieldListView->addPaymentFieldList(m_provider.fields);
    connect(findFieldListView, &PaymentFieldListView::paymentFieldChanged, this, &ItourScheme::onFindFieldChanged);

    findForm = SchemeForms::createPaymentForm(*this, tr("Find"), true);
    findForm->setPaymentFieldListView(findFieldListView);
    findForm->setHelpId(findFormHelpId);
    connect(findForm, &BaseWidget::closeButtonClicked, this, &ItourScheme::onClose);
    connect(findForm, &BaseWidget::buttonClicked, this, &ItourScheme::onFindClick);

    findForm->setButtonEnable(findFieldListView->isValid());
    showWidget(findForm);
}

void ItourScheme::onFindFieldChanged(QString name, QString value)
{
    Q_UNUSED(name)
    Q_UNUSED(value)
    if (findForm)
        findForm->setButtonEnable(findFieldListView->isValid());
}

void ItourScheme::onFindClick()
{
    flowLog.info(Q_FUNC_INFO);
    // A busy or invalid form does not search (a second click, Enter).
    if (!findForm || !findForm->isButtonEnable())
        return;
    m_provider.fields = findFieldListView->fields();
    // Nothing of an earlier run goes into the check.
    m_payment.clear();
    m_payment.amount = convertDealerToGateAmount(minAmount());
    findForm->setWaitState(true, findWaitSeconds);
    if (!addCheckPayment()) {
        showErrorForm(tr("Payment was not stored"));
        return;
    }
    startChecking(checkSeconds);
}

void ItourScheme::onCheckingComplete(AttributeList paymentAttributes)
{
    flowLog.info(Q_FUNC_INFO);
    if (paymentAttributes.isEmpty())
        showErrorForm(tr("Empty attributes received"));
    else
        showPayForm(paymentAttributes);
}

void ItourScheme::onCheckingError(QString errorMsg)
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(errorMsg);
}

void ItourScheme::onCheckingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(tr("Response waiting timeout"));
}

void ItourScheme::showErrorForm(const QString& text)
{
    flowLog.info(Q_FUNC_INFO, text);
    errorForm = SchemeForms::createMessageForm(tr("Error"), text, tr("Close"), SchemeForms::CloseButton::Hidden);
    connect(errorForm, &BaseWidget::buttonClicked, this, &ItourScheme::onClose);
    showWidget(errorForm);
}

QString ItourScheme::findAttributeValue(QString name, const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.name == name)
            return attribute.value;
    }
    return QString();
}

void ItourScheme::addLabelField(QString caption, QString text)
{
    if (payFieldListView)
        payFieldListView->addFieldView(SchemeForms::createLabelRow(caption, text));
}

void ItourScheme::showPayForm(const AttributeList& attributes)
{
    flowLog.info(Q_FUNC_INFO);
    const Commission& commission = m_provider.commission;
    lowerCalculator->setCommission(commission.percent, commission.min, commission.fix);
    upperCalculator->setCommission(commission.percent, commission.min, commission.fix);

    commissionView = new CommissionCalculatorView(true);
    connect(commissionView, &AbstractCommissionCalculatorView::amountChanged,
            this, &ItourScheme::onCommissionCalculatorViewAmountChanged);
    connect(commissionView, &AbstractCommissionCalculatorView::toPayChanged,
            this, &ItourScheme::onCommissionCalculatorViewToPayChanged);

    payFieldListView = SchemeForms::createFieldList(this, m_needEnterCustomerPhone);

    const double charge = findAttributeValue(QStringLiteral("rur_charge"), attributes).toDouble();
    addLabelField(tr("First name"), findAttributeValue(QStringLiteral("dogovor_name"), attributes));
    addLabelField(tr("Last name"), findAttributeValue(QStringLiteral("dogovor_surname"), attributes));
    addLabelField(tr("To pay"), Utillity::currencyToString(userCurrencyId(), charge, false, false));

    payForm = SchemeForms::createPaymentForm(*this, tr("Pay"), true);
    payForm->setCommissionCalculatorView(commissionView);
    payForm->setPaymentFieldListView(payFieldListView);
    connect(payForm, &BaseWidget::closeButtonClicked, this, &ItourScheme::onClose);
    connect(payForm, &BaseWidget::buttonClicked, this, &ItourScheme::onPayClick);

    if (SchemeForms::offerPrecheck(payForm, tr("Print precheck")))
        connect(payForm, &BaseWidget::secondButtonClicked, this, &ItourScheme::onPrintPrecheck);

    showWidget(payForm);
    maxPayAmount = charge + upperCalculator->commissionFor(charge);
    updateCommissionCalculatorView(maxPayAmount, true, true);
}

void ItourScheme::updateCommissionCalculatorView(double amount, bool setAmount, bool setToPay)
{
    AmountEditor::update(*this, commissionView, *lowerCalculator, minAmount(), maxAmount(), amount, setAmount,
                         setToPay);
}

void ItourScheme::onCommissionCalculatorViewAmountChanged(double amount)
{
    updateCommissionCalculatorView(amount, false, true);
}

void ItourScheme::onCommissionCalculatorViewToPayChanged(double toPay)
{
    updateCommissionCalculatorView(toPay + upperCalculator->commissionFor(toPay), true, false);
}

void ItourScheme::onPayClick()
{
    flowLog.info(Q_FUNC_INFO);
    // One press stores once: a second click or Enter finds it pressed.
    if (m_payPressed || !payForm || !payForm->isButtonEnable())
        return;
    // Nothing due (or a sum due the gateway could not give): nothing to pay.
    if (Utillity::toCents(maxPayAmount) <= 0) {
        onClose();
        return;
    }
    // Limits under which the pieces would never end are the catalogue's
    // fault: the payment is refused before anything is stored.
    if (!ItourSplit::limitsAllowSplit(getProviderMinAmount(), getProviderMaxAmount())) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Provider %1 has limits %2..%3 that do not split a payment")
                                       .arg(m_provider.providerId)
                                       .arg(getProviderMinAmount())
                                       .arg(getProviderMaxAmount()));
        showErrorForm(tr("The provider's payment limits are wrong, the payment cannot be made"));
        return;
    }
    const double total = commissionView->amount();
    if (!checkEnoughMoney(total))
        return;

    m_payPressed = true;
    payForm->setButtonEnable(false);
    payForm->setSecondButtonEnable(false);
    payForm->setWaitState(true, 0);
    if (!storePieces(total)) {
        showErrorForm(tr("Payment was not stored"));
        return;
    }
    m_finishing = true;
    delayedFinish(finishDelayMs);
}

bool ItourScheme::storePieces(double total)
{
    for (double part : ItourSplit::pieces(total, getProviderMinAmount(), getProviderMaxAmount())) {
        fillPayment(part);
        const QString failureLog =
            QStringLiteral("Payment of %1 for provider %2 was not stored").arg(part).arg(m_provider.providerId);
        if (!storeNewPayment(Q_FUNC_INFO, failureLog))
            return false;
        createPaymentReceipt(true);
    }
    return true;
}

void ItourScheme::fillPayment(double part)
{
    m_payment.clear();
    fillPreparedPayment(m_payment, part, part - lowerCalculator->toPayFor(part));
    m_payment.onlyCheck = false;
}

void ItourScheme::onPrintPrecheck()
{
    if (m_payPressed || !commissionView)
        return;
    const double amount = commissionView->amount();
    if (!checkEnoughMoney(amount))
        return;
    fillPayment(amount);
    createPaymentReceipt(false);
}

void ItourScheme::onClose()
{
    flowLog.info(Q_FUNC_INFO);
    // The receipts are out: the run is ending with success already.
    if (m_finishing)
        return;
    stop();
    emit processFinished(false);
}
