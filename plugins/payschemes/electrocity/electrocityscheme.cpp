#include "electrocityscheme.h"

#include <schemeparts/amounteditor.h>
#include <schemeparts/receiptnotice.h>
#include <schemeparts/schemeforms.h>

#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/labelfieldview.h>
#include <forms/lowercommissioncalculator.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>
#include <forms/uppercommissioncalculator.h>
#include <operationflow/flowlog.h>

#include <QLabel>
#include <QStringList>

namespace {

// The checking form's own busy time; the check itself may run longer.
const int checkingFormWaitSeconds = 60;
const int checkingPolls = 120;
const int payingPolls = 300;
const int finishDelayMs = 1000;

// The arrears the gateway answered to the check, as rich text: every value
// split at "||" and ";" into lines, the first value bold. The gateway's text
// is escaped, so it shows as sent.
QString arrearsText(const AttributeList& attributes)
{
    QString text;
    for (int i = 0; i < attributes.size(); ++i) {
        QStringList lines;
        for (const QString& part : attributes.at(i).value.split(QStringLiteral("||"))) {
            for (const QString& piece : part.split(QLatin1Char(';')))
                lines << piece.toHtmlEscaped();
        }
        const QString value = lines.join(QStringLiteral("<br>"));
        if (i == 0)
            text = QStringLiteral("<b>") + value + QStringLiteral("</b>");
        else
            text += QStringLiteral("<br>") + value;
    }
    return text;
}

} // namespace

ElectrocityScheme::ElectrocityScheme()
    : AbstractPaymentProcess(nullptr)
    , lowerCalculator(new LowerCommissionCalculator)
    , upperCalculator(new UpperCommissionCalculator)
{
}

ElectrocityScheme::~ElectrocityScheme()
{
    delete lowerCalculator;
    delete upperCalculator;
}

bool ElectrocityScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    if (m_active)
        return false;
    m_finishing = false;
    // Nothing of the last payment or receipt copy may reach this one's rows.
    m_payment.clear();
    showCheckingForm();
    m_active = true;
    return true;
}

bool ElectrocityScheme::stop()
{
    flowLog.info(Q_FUNC_INFO);
    emit abortChecking();
    // A customer's contact belongs to one payment.
    m_customerPhoneOrEmail.clear();
    m_active = false;
    return true;
}

bool ElectrocityScheme::repeatPayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

bool ElectrocityScheme::duplicatePayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

double ElectrocityScheme::minAmount() const
{
    const double minimum = getProviderMinAmount();
    return minimum + upperCalculator->commissionFor(minimum);
}

double ElectrocityScheme::maxAmount() const
{
    return getProviderMaxAmount();
}

void ElectrocityScheme::showCheckingForm()
{
    flowLog.info(Q_FUNC_INFO);
    const Commission& commission = m_provider.commission;
    lowerCalculator->setCommission(commission.percent, commission.min, commission.fix);
    upperCalculator->setCommission(commission.percent, commission.min, commission.fix);

    checkingFieldsView = new PaymentFieldListView;
    checkingFieldsView->addPaymentFieldList(m_provider.fields);
    connect(checkingFieldsView, &PaymentFieldListView::paymentFieldChanged,
            this, &ElectrocityScheme::onCheckingFieldChanged);

    checkingForm = SchemeForms::createPaymentForm(*this, tr("Check"), false);
    checkingForm->setPaymentFieldListView(checkingFieldsView);
    // Fields that hold valid values already need no edit to be checked.
    checkingForm->setButtonEnable(checkingFieldsView->isValid());

    connect(checkingForm, &BaseWidget::closeButtonClicked, this, &ElectrocityScheme::onClose);
    connect(checkingForm, &BaseWidget::buttonClicked, this, &ElectrocityScheme::onCheckingClick);
    showWidget(checkingForm);
}

void ElectrocityScheme::onCheckingFieldChanged(const QString& name, const QString& value)
{
    Q_UNUSED(name)
    Q_UNUSED(value)
    if (checkingForm && checkingFieldsView)
        checkingForm->setButtonEnable(checkingFieldsView->isValid());
}

void ElectrocityScheme::onCheckingClick()
{
    flowLog.info(Q_FUNC_INFO);
    // One press, one check: the form is busy from here on.
    if (!m_active || !checkingForm || !checkingForm->isButtonEnable())
        return;
    m_provider.fields = checkingFieldsView->fields();
    m_payment.amount = convertDealerToGateAmount(minAmount());
    m_payment.commission = convertDealerToGateAmount(upperCalculator->commissionFor(getProviderMinAmount()));
    checkingForm->setWaitState(true, checkingFormWaitSeconds);
    // A check that could not be stored ends at once in onCheckingError().
    addCheckPayment();
    startChecking(checkingPolls);
}

void ElectrocityScheme::onCheckingComplete(AttributeList paymentAttributes)
{
    flowLog.info(Q_FUNC_INFO);
    for (const Attribute& attribute : qAsConst(paymentAttributes)) {
        flowLog.info(Q_FUNC_INFO, QStringLiteral("--=[Attribute]=--:\n name=%1\n value=%2\n")
                                      .arg(attribute.name, attribute.value));
    }
    showPayForm(arrearsText(paymentAttributes));
}

void ElectrocityScheme::onCheckingError(QString errorMessage)
{
    flowLog.info(Q_FUNC_INFO, errorMessage);
    showErrorForm(errorMessage);
}

void ElectrocityScheme::onCheckingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(tr("Response waiting timeout"));
}

void ElectrocityScheme::showPayForm(const QString& arrears)
{
    flowLog.info(Q_FUNC_INFO);
    commissionView = new CommissionCalculatorView(true);
    connect(commissionView, &AbstractCommissionCalculatorView::amountChanged,
            this, &ElectrocityScheme::onCommissionCalculatorViewAmountChanged);
    connect(commissionView, &AbstractCommissionCalculatorView::toPayChanged,
            this, &ElectrocityScheme::onCommissionCalculatorViewToPayChanged);

    PaymentsFieldListViewWithCustomerPhone* withContact = nullptr;
    if (m_needEnterCustomerPhone) {
        withContact = new PaymentsFieldListViewWithCustomerPhone;
        connect(withContact, &PaymentsFieldListViewWithCustomerPhone::phoneOrEmailChanged,
                this, &AbstractPaymentProcess::setCustomerPhoneOrEmail);
        for (const Field& field : qAsConst(m_provider.fields)) {
            const QString name = field.name.toLower();
            if (name == QLatin1String("phone") || name == QLatin1String("email")) {
                withContact->setCustomerPhoneOrEmail(field.value);
                setCustomerPhoneOrEmail(field.value);
                break;
            }
        }
        payFieldsView = withContact;
    } else {
        payFieldsView = new PaymentFieldListView;
    }

    payFieldsView->addPaymentFieldList(m_provider.fields);
    if (!arrears.isEmpty()) {
        auto* row = new LabelFieldView;
        row->setCaption(QStringLiteral("Arrears"));
        row->textLabel()->setTextFormat(Qt::RichText);
        row->setText(arrears);
        payFieldsView->addFieldView(row);
    }
    // The checked values cannot change; the customer's contact is still asked for.
    payFieldsView->setReadOnly(true);
    if (withContact)
        withContact->customerPhoneOrEmailView()->setReadOnly(false);
    connect(payFieldsView, &PaymentFieldListView::paymentFieldChanged, this, &ElectrocityScheme::updatePayButton);

    payForm = SchemeForms::createPaymentForm(*this, tr("Pay"), false);
    payForm->setCommissionCalculatorView(commissionView);
    payForm->setPaymentFieldListView(payFieldsView);

    connect(payForm, &BaseWidget::closeButtonClicked, this, &ElectrocityScheme::onClose);
    connect(payForm, &BaseWidget::buttonClicked, this, &ElectrocityScheme::onPayClick);
    showWidget(payForm);
    updateCommissionCalculatorView(minAmount(), true, true);
    updatePayButton();
}

void ElectrocityScheme::updateCommissionCalculatorView(double amount, bool setAmount, bool setToPay)
{
    AmountEditor::update(*this, commissionView, *lowerCalculator, minAmount(), maxAmount(), amount, setAmount,
                         setToPay);
}

void ElectrocityScheme::onCommissionCalculatorViewAmountChanged(double amount)
{
    updateCommissionCalculatorView(amount, false, true);
    updatePayButton();
}

void ElectrocityScheme::onCommissionCalculatorViewToPayChanged(double toPay)
{
    updateCommissionCalculatorView(toPay + upperCalculator->commissionFor(toPay), true, false);
    updatePayButton();
}

void ElectrocityScheme::updatePayButton()
{
    if (payForm && payFieldsView && commissionView)
        payForm->setButtonEnable(payFieldsView->isValid() && commissionView->toPay() > 0);
}

void ElectrocityScheme::onPayClick()
{
    flowLog.info(Q_FUNC_INFO);
    // One press, one payment: "Pay" stays locked until the outcome.
    if (!m_active || !payForm || !payForm->isButtonEnable())
        return;
    payForm->setButtonEnable(false);

    const double amount = commissionView->amount();
    if (!checkEnoughMoney(amount)) {
        updatePayButton();
        return;
    }

    // A new payment: the check-only one stays as it is.
    m_payment.clear();
    fillPreparedPayment(m_payment, amount, amount - commissionView->toPay());
    m_payment.onlyCheck = false;

    if (!storeNewPayment(Q_FUNC_INFO)) {
        showErrorForm(tr("Payment was not stored"));
        return;
    }
    showWaitForm();
    startPaying(payingPolls);
}

void ElectrocityScheme::showWaitForm()
{
    flowLog.info(Q_FUNC_INFO);
    waitForm = SchemeForms::createMessageForm(tr("Processing of payment..."), tr("Payment in process. Please, wait"),
                                              tr("Close"), SchemeForms::CloseButton::Shown);
    connect(waitForm, &BaseWidget::closeButtonClicked, this, &ElectrocityScheme::onClose);
    waitForm->setWaitState(true, 0);
    showWidget(waitForm);
}

void ElectrocityScheme::onPayingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    flowLog.info(Q_FUNC_INFO);
    if (m_finishing)
        return;
    m_finishing = true;
    // The receipt reads the vend from the stored payment.
    ReceiptNotice::finish(*this, printPaymentReceipt(true), ReceiptNotice::paymentReceiptNotPrinted(),
                          finishDelayMs);
}

void ElectrocityScheme::onPayingError(QString errorMessage)
{
    onCheckingError(errorMessage);
}

void ElectrocityScheme::onPayingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    // The vend stands in the database and the handler goes on with it.
    errorForm = SchemeForms::createMessageForm(
        pendingPaymentTitle(),
        pendingPaymentText(tr("The token will be in the payment's details once the sale is registered.")),
        tr("Close"), SchemeForms::CloseButton::Hidden);
    connect(errorForm, &BaseWidget::buttonClicked, this, &ElectrocityScheme::onClose);
    showWidget(errorForm);
}

void ElectrocityScheme::showErrorForm(const QString& text)
{
    flowLog.info(Q_FUNC_INFO, text);
    errorForm = SchemeForms::createMessageForm(tr("Error"), text, tr("Close"), SchemeForms::CloseButton::Hidden);
    connect(errorForm, &BaseWidget::buttonClicked, this, &ElectrocityScheme::onClose);
    showWidget(errorForm);
}

void ElectrocityScheme::onClose()
{
    flowLog.info(Q_FUNC_INFO);
    // Once the receipt is out the payment finishes with success.
    if (!m_active || m_finishing)
        return;
    stop();
    emit processFinished(false);
}
