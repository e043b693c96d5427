#include "electrocityscheme.h"

#include <schemeparts/schemeforms.h>

#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/labelfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>

#include <QLabel>
#include <QStringList>

namespace {

// Polls of the check's state, one a second; the checking form waits as long.
const int checkingPolls = 120;
const int payingPolls = 300;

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
    : PaymentSchemeBase(nullptr)
{
}

bool ElectrocityScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    if (isActive())
        return false;
    beginRun();
    // Nothing of the last payment or receipt copy may reach this one's rows.
    m_payment.clear();
    setCommission();
    showWidget(createCheckForm(provider().fields, tr("Check"), false, [this] { onCheckingClick(); }));
    return true;
}

double ElectrocityScheme::minAmount() const
{
    const double minimum = getProviderMinAmount();
    return minimum + upperCalculator().commissionFor(minimum);
}

double ElectrocityScheme::maxAmount() const
{
    return getProviderMaxAmount();
}

void ElectrocityScheme::onCheckingClick()
{
    flowLog.info(Q_FUNC_INFO);
    // One press, one check: the form is busy from here on.
    if (!isActive())
        return;
    setFields(checkFormFields());
    m_payment.amount = convertDealerToGateAmount(minAmount());
    m_payment.commission = convertDealerToGateAmount(upperCalculator().commissionFor(getProviderMinAmount()));
    checkOnline(checkForm(), checkingPolls, checkingPolls);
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

void ElectrocityScheme::showPayForm(const QString& arrears)
{
    flowLog.info(Q_FUNC_INFO);
    CommissionCalculatorView* editor = createAmountEditor();

    PaymentsFieldListViewWithCustomerPhone* withContact = nullptr;
    if (needEnterCustomerPhone()) {
        withContact = new PaymentsFieldListViewWithCustomerPhone;
        connect(withContact, &PaymentsFieldListViewWithCustomerPhone::phoneOrEmailChanged,
                this, &AbstractPaymentProcess::setCustomerPhoneOrEmail);
        for (const Field& field : qAsConst(provider().fields)) {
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

    payFieldsView->addPaymentFieldList(provider().fields);
    if (!arrears.isEmpty()) {
        auto* row = new LabelFieldView;
        row->setCaption(QStringLiteral("Arrears"));
        row->textLabel()->setTextFormat(Qt::RichText);
        row->setText(arrears);
        payFieldsView->addFieldView(row);
    }
    // The checked values cannot change, and look so (greyed, as the default
    // scheme shows checked fields); the customer's contact is still asked for.
    payFieldsView->setReadOnly(true);
    AbstractPaymentFieldView* contact = withContact ? withContact->customerPhoneOrEmailView() : nullptr;
    for (AbstractPaymentFieldView* view : payFieldsView->fieldViews())
        view->setEnabled(view == contact);
    if (contact)
        contact->setReadOnly(false);
    connect(payFieldsView, &PaymentFieldListView::paymentFieldChanged, this, &ElectrocityScheme::updatePayButton);

    payForm = SchemeForms::createPaymentForm(*this, tr("Pay"), false);
    payForm->setCommissionCalculatorView(editor);
    payForm->setPaymentFieldListView(payFieldsView);

    connect(payForm, &BaseWidget::closeButtonClicked, this, &ElectrocityScheme::onClose);
    connect(payForm, &BaseWidget::buttonClicked, this, &ElectrocityScheme::onPayClick);
    showWidget(payForm);
    updateAmountEditor(minAmount(), true, true);
    updatePayButton();
}

void ElectrocityScheme::amountEditorChanged()
{
    updatePayButton();
}

void ElectrocityScheme::updatePayButton()
{
    if (payForm && payFieldsView && amountEditor())
        payForm->setButtonEnable(payFieldsView->isValid() && amountEditor()->toPay() > 0);
}

void ElectrocityScheme::onPayClick()
{
    flowLog.info(Q_FUNC_INFO);
    // One press, one payment: "Pay" stays locked until the outcome.
    if (!isActive() || !payForm || !payForm->isButtonEnable())
        return;
    payForm->setButtonEnable(false);

    const double amount = amountEditor()->amount();
    if (!checkEnoughMoney(amount)) {
        updatePayButton();
        return;
    }

    // A new payment: the check-only one stays as it is.
    m_payment.clear();
    fillPreparedPayment(m_payment, amount, amount - amountEditor()->toPay());
    m_payment.onlyCheck = false;

    if (!storePayment(Q_FUNC_INFO))
        return;
    showPayWaitForm(true);
    startPaying(payingPolls);
}

void ElectrocityScheme::onPayingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    flowLog.info(Q_FUNC_INFO);
    if (isFinishing())
        return;
    // The receipt reads the vend from the stored payment.
    finishAfterReceipt(printPaymentReceipt(true));
}

void ElectrocityScheme::onPayingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    // The vend stands in the database and the handler goes on with it.
    DialogWidget* pending =
        showPendingForm(tr("The token will be in the payment's details once the sale is registered."));
    connect(pending, &BaseWidget::buttonClicked, this, &ElectrocityScheme::onClose);
}
