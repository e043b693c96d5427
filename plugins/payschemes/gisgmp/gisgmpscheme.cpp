#include "gisgmpscheme.h"

#include <schemeparts/amounteditor.h>
#include <schemeparts/schemeforms.h>

#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/lowercommissioncalculator.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/uppercommissioncalculator.h>
#include <operationflow/flowlog.h>

namespace {

const int findFormHelpId = 90;
// Polls of the search's state, one a second, before the time-out.
const int checkSeconds = 120;
const int finishDelayMs = 1000;

} // namespace

GisgmpScheme::GisgmpScheme()
    : AbstractPaymentProcess(nullptr)
    , lowerCalculator(new LowerCommissionCalculator)
    , upperCalculator(new UpperCommissionCalculator)
{
}

GisgmpScheme::~GisgmpScheme()
{
    delete lowerCalculator;
    delete upperCalculator;
}

bool GisgmpScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    m_payPressed = false;
    m_finishing = false;
    // Nothing of the last run's bills may be paid in this one.
    bills = BillList();
    selectedBillNumber.clear();
    m_billRefusal.clear();
    showFindForm();
    return true;
}

bool GisgmpScheme::stop()
{
    flowLog.info(Q_FUNC_INFO);
    emit abortChecking();
    // A customer's contact belongs to one payment.
    m_customerPhoneOrEmail.clear();
    return true;
}

bool GisgmpScheme::repeatPayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

bool GisgmpScheme::duplicatePayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

double GisgmpScheme::minAmount() const
{
    return getProviderMinAmount();
}

double GisgmpScheme::maxAmount() const
{
    return getProviderMaxAmount();
}

Field GisgmpScheme::requiredField(const QString& name) const
{
    Field field;
    m_provider.fields.getFieldByName(name, field);
    field.required = true;
    return field;
}

void GisgmpScheme::showFindForm()
{
    amountMax = getProviderMaxAmount();
    amountMin = getProviderMinAmount();
    const Commission& commission = m_provider.commission;
    lowerCalculator->setCommission(commission.percent, commission.min, commission.fix);
    upperCalculator->setCommission(commission.percent, commission.min, commission.fix);
    flowLog.info(Q_FUNC_INFO);

    FieldList document;
    document.addField(requiredField(QStringLiteral("doc_type")));
    document.addField(requiredField(QStringLiteral("doc_number")));
    findView = new PaymentFieldListView;
    findView->addPaymentFieldList(document);
    connect(findView, &PaymentFieldListView::paymentFieldChanged, this, &GisgmpScheme::onFindFieldChanged);

    findForm = SchemeForms::createPaymentForm(*this, tr("Find"), false);
    findForm->setPaymentFieldListView(findView);
    findForm->setHelpId(findFormHelpId);
    connect(findForm, &BaseWidget::closeButtonClicked, this, &GisgmpScheme::onClose);
    connect(findForm, &BaseWidget::buttonClicked, this, &GisgmpScheme::onFindClick);
    findForm->setButtonEnable(findView->isValid());
    showWidget(findForm);
}

void GisgmpScheme::onFindFieldChanged(QString name, QString value)
{
    Q_UNUSED(name)
    Q_UNUSED(value)
    if (findForm)
        findForm->setButtonEnable(findView->isValid());
}

void GisgmpScheme::onFindClick()
{
    flowLog.info(Q_FUNC_INFO);
    // A busy or invalid form does not search (a second click, Enter).
    if (!findForm || !findForm->isButtonEnable())
        return;
    // The check carries the document alone; the pay form reads the
    // catalogue's fields again.
    const FieldList catalogue = m_provider.fields;
    m_provider.fields = findView->fields();
    const double minimum = minAmount();
    const double commission = upperCalculator->commissionFor(minimum);
    // Nothing of an earlier run goes into the check.
    m_payment.clear();
    m_payment.amount = convertDealerToGateAmount(minimum + commission);
    m_payment.commission = convertDealerToGateAmount(commission);
    findForm->setWaitState(true, 0);
    const bool stored = addCheckPayment();
    if (stored)
        startChecking(checkSeconds);
    m_provider.fields = catalogue;
    if (!stored)
        showErrorForm(tr("Payment was not stored"));
}

void GisgmpScheme::onCheckingComplete(AttributeList paymentAttributes)
{
    flowLog.info(Q_FUNC_INFO);
    bills.parse(paymentAttributes);
    if (!bills.isEmpty())
        showInfoForm();
    else if (!bills.description().isEmpty())
        showErrorForm(bills.description());
    else
        showErrorForm(tr("Empty attributes received"));
}

void GisgmpScheme::onCheckingError(QString errorMsg)
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(errorMsg);
}

void GisgmpScheme::onCheckingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(tr("Response waiting timeout"));
}

void GisgmpScheme::onNextClick()
{
    if (!m_billRefusal.isEmpty())
        return;
    showPayForm();
}

void GisgmpScheme::showPayForm()
{
    flowLog.info(Q_FUNC_INFO);
    commissionView = new CommissionCalculatorView(true);
    connect(commissionView, &AbstractCommissionCalculatorView::amountChanged,
            this, &GisgmpScheme::onCommissionCalculatorViewAmountChanged);
    connect(commissionView, &AbstractCommissionCalculatorView::toPayChanged,
            this, &GisgmpScheme::onCommissionCalculatorViewToPayChanged);

    FieldList payer;
    payer.addField(requiredField(QStringLiteral("fio")));
    payer.addField(requiredField(QStringLiteral("birth_date")));
    Field billNumber = requiredField(QStringLiteral("bill_number"));
    billNumber.value = selectedBillNumber;
    payer.addField(billNumber);

    payView = SchemeForms::createFieldList(this, m_needEnterCustomerPhone);
    payView->addPaymentFieldList(payer);
    if (AbstractPaymentFieldView* billView = payView->getPaymentFieldViewByName(QStringLiteral("bill_number")))
        billView->setReadOnly(true);
    connect(payView, &PaymentFieldListView::paymentFieldChanged, this, &GisgmpScheme::onPayFieldChanged);

    payForm = SchemeForms::createPaymentForm(*this, tr("Pay"), false);
    payForm->setCommissionCalculatorView(commissionView);
    payForm->setPaymentFieldListView(payView);
    connect(payForm, &BaseWidget::closeButtonClicked, this, &GisgmpScheme::onClose);
    connect(payForm, &BaseWidget::buttonClicked, this, &GisgmpScheme::onPayClick);

    if (SchemeForms::offerPrecheck(payForm, tr("Print precheck")))
        connect(payForm, &BaseWidget::secondButtonClicked, this, &GisgmpScheme::onPrintPrecheck);
    updatePayButtons();

    showWidget(payForm);
    updateCommissionCalculatorView(amountMax, true, true);
}

void GisgmpScheme::updatePayButtons()
{
    if (!payForm || !payView)
        return;
    payForm->setButtonEnable(payView->isValid());
    payForm->setSecondButtonEnable(payForm->isButtonEnable());
}

void GisgmpScheme::onPayFieldChanged(QString name, QString value)
{
    Q_UNUSED(name)
    Q_UNUSED(value)
    updatePayButtons();
}

void GisgmpScheme::updateCommissionCalculatorView(double amount, bool writeAmount, bool writeToPay)
{
    AmountEditor::update(*this, commissionView, *lowerCalculator, amountMin, amountMax, amount, writeAmount,
                         writeToPay);
}

void GisgmpScheme::onCommissionCalculatorViewAmountChanged(double amount)
{
    updateCommissionCalculatorView(amount, false, true);
}

void GisgmpScheme::onCommissionCalculatorViewToPayChanged(double toPay)
{
    updateCommissionCalculatorView(toPay + upperCalculator->commissionFor(toPay), true, false);
}

void GisgmpScheme::fillPayment()
{
    const double amount = commissionView->amount();
    m_provider.fields = payView->fields();
    m_payment.clear();
    fillPreparedPayment(m_payment, amount, amount - lowerCalculator->toPayFor(amount));
    m_payment.onlyCheck = false;
}

void GisgmpScheme::onPayClick()
{
    flowLog.info(Q_FUNC_INFO);
    // One press stores once: a second click or Enter finds it pressed.
    if (m_payPressed || !payForm || !payForm->isButtonEnable())
        return;
    // Only a bill with something due reaches this form.
    if (!m_billRefusal.isEmpty())
        return;
    payForm->setButtonEnable(false);
    payForm->setSecondButtonEnable(false);
    if (!checkEnoughMoney(commissionView->amount())) {
        updatePayButtons();
        return;
    }
    m_payPressed = true;
    fillPayment();
    if (!storeNewPayment(Q_FUNC_INFO)) {
        showErrorForm(tr("Payment was not stored"));
        return;
    }
    m_finishing = true;
    payForm->setWaitState(true, 0);
    createPaymentReceipt(true);
    delayedFinish(finishDelayMs);
}

void GisgmpScheme::onPrintPrecheck()
{
    if (m_payPressed || !payForm || !payForm->isSecondButtonEnable())
        return;
    if (!checkEnoughMoney(commissionView->amount()))
        return;
    fillPayment();
    createPaymentReceipt(false);
}

void GisgmpScheme::showErrorForm(const QString& text)
{
    flowLog.info(Q_FUNC_INFO, text);
    errorForm = SchemeForms::createMessageForm(tr("Error"), text, tr("Close"), SchemeForms::CloseButton::Hidden);
    connect(errorForm, &BaseWidget::buttonClicked, this, &GisgmpScheme::onClose);
    showWidget(errorForm);
}

void GisgmpScheme::onClose()
{
    flowLog.info(Q_FUNC_INFO);
    // The receipt is out: the run is ending with success already.
    if (m_finishing)
        return;
    stop();
    emit processFinished(false);
}
