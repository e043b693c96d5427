#include "pinscheme.h"

#include <common/registry.h>
#include <common/utillity.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <gatewire/getvouchersresult.h>
#include <gatewire/response.h>
#include <operationflow/flowlog.h>
#include <schemeparts/schemeforms.h>

#include <QScopedPointer>

namespace {

const QString nominationField = QStringLiteral("nomination");
// Seconds the gateway is given for the vouchers, and for the payment.
const int vouchersWaitSeconds = 120;
const int payingSeconds = 300;

} // namespace

PinScheme::PinScheme(QObject* parent)
    : PaymentSchemeBase(parent)
{
}

bool PinScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    stopWaitingForVouchers();
    beginRun();
    m_payment.clear();
    showGetVouchersForm();

    vouchersCommand = Utillity::comGetVouchers(objectName(), provider().providerId);
    flowLog.info(Q_FUNC_INFO, QStringLiteral("get vouchers"));
    const QSharedPointer<AbstractHandler> handler = Registry::handler();
    if (!handler) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("No gateway handler to ask for the vouchers"));
        stopWaitingForVouchers();
        showFatalError(tr("Process error"));
        return true;
    }
    m_handler = handler.data();
    if (!connect(handler.data(), SIGNAL(getResponse(QString,Response*)),
                 this, SLOT(checkCommandResponse(QString,Response*))))
        flowLog.error(Q_FUNC_INFO, QStringLiteral("The handler has no signal getResponse"));
    handler->doCommand(vouchersCommand);
    return true;
}

bool PinScheme::stop()
{
    flowLog.info(Q_FUNC_INFO);
    // An answer that comes after the end must not open a form.
    stopWaitingForVouchers();
    return PaymentSchemeBase::stop();
}

double PinScheme::minAmount() const
{
    return voucherPrice;
}

double PinScheme::maxAmount() const
{
    return voucherPrice;
}

void PinScheme::onPayClick()
{
    flowLog.info(Q_FUNC_INFO);
    // One press, one payment: the button stays locked until the outcome.
    if (!isActive() || !paymentForm || !paymentForm->isButtonEnable())
        return;
    paymentForm->setButtonEnable(false);
    if (!checkEnoughMoney(voucherPrice)) {
        updatePayButton();
        return;
    }

    // The provider's own "nomination" field receives the chosen face value.
    const FieldList entered = fieldListView->fields();
    FieldList fields = provider().fields;
    for (Field& field : fields) {
        if (entered.haveField(field.name))
            field.value = entered.fieldValue(field.name);
    }
    setFields(fields);

    m_payment.clear();
    fillPreparedPayment(m_payment, voucherPrice, voucherPrice - lowerCalculator().toPayFor(voucherPrice));
    m_payment.onlyCheck = false;

    if (!storePayment(Q_FUNC_INFO))
        return;
    showPayWaitForm(true);
    startPaying(payingSeconds);
}

void PinScheme::onPayingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    flowLog.info(Q_FUNC_INFO);
    if (isFinishing())
        return;
    finishAfterReceipt(printPaymentReceipt(true));
}

void PinScheme::onPayingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    // The sale stands in the database and the handler goes on with it.
    DialogWidget* pending =
        showPendingForm(tr("The voucher will be in the payment's details once the sale is registered."));
    connect(pending, &BaseWidget::buttonClicked, this, &PinScheme::onClose);
}

void PinScheme::onGetVouchersTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    // The answer may still come: the scheme keeps listening for it.
    if (vouchersCommand.id.isEmpty())
        return;
    showFatalError(tr("Response waiting timeout"));
}

void PinScheme::checkCommandResponse(QString commandId, Response* response)
{
    flowLog.info(Q_FUNC_INFO, commandId);
    // Answers to other listeners' commands are theirs to read and delete.
    if (vouchersCommand.id.isEmpty() || commandId != vouchersCommand.id)
        return;
    stopWaitingForVouchers();

    if (!response) {
        showFatalError(tr("Process error"));
        return;
    }
    QScopedPointer<Response> owned(response);
    const auto* result = dynamic_cast<const GetVouchersResult*>(owned->result);
    if (owned->requestResult.code != RequestResultCode::Success || vouchersCommand.type != CommandType::Vouchers
        || !result) {
        showFatalError(tr("Process error"));
        return;
    }
    const AttributeList vouchers = result->vouchers;
    owned.reset();
    if (vouchers.isEmpty())
        showFatalError(tr("Sorry, currently there are no available voucher"));
    else
        showPayForm(vouchers);
}

void PinScheme::onPayFieldChanged(QString name, QString value)
{
    updatePayButton();
    if (name != nominationField)
        return;
    setVoucherPrice(value);
    updateAmountEditor(voucherPrice, true, true);
}

void PinScheme::showGetVouchersForm()
{
    vouchersWaitForm = SchemeForms::createWaitForm(tr("Initialization..."),
                                                   tr("Checking available vouchers. Please, wait"), tr("Close"),
                                                   SchemeForms::CloseButton::Shown);
    connect(vouchersWaitForm, &BaseWidget::closeButtonClicked, this, &PinScheme::onClose);
    connect(vouchersWaitForm, &BaseWidget::waitTimeout, this, &PinScheme::onGetVouchersTimeout);
    vouchersWaitForm->setWaitState(true, vouchersWaitSeconds);
    showWidget(vouchersWaitForm);
}

void PinScheme::showPayForm(const AttributeList& vouchers)
{
    flowLog.info(Q_FUNC_INFO);
    setCommission();
    CommissionCalculatorView* editor = createAmountEditor();

    fieldListView = SchemeForms::createFieldList(this, needEnterCustomerPhone(), customerPhoneOrEmail());

    // The list's value is the chosen entry's value: each voucher is offered
    // by its face value, which is what the price and the payment take.
    Field nomination;
    nomination.name = nominationField;
    nomination.caption = tr("Nomination");
    nomination.type = QStringLiteral("list");
    for (const Attribute& voucher : vouchers)
        nomination.variants << Attribute(voucher.name, voucher.name);
    nomination.defaultValue = vouchers.first().name;
    nomination.value = vouchers.first().name;
    fieldListView->addPaymentField(nomination);
    setVoucherPrice(nomination.value);

    // The scheme's own list takes the place of a provider field of that name.
    for (const Field& field : qAsConst(provider().fields)) {
        if (field.name != nominationField)
            fieldListView->addPaymentField(field);
    }
    connect(fieldListView, &PaymentFieldListView::paymentFieldChanged, this, &PinScheme::onPayFieldChanged);

    paymentForm = SchemeForms::createPaymentForm(*this, tr("Pay"), false);
    paymentForm->setCommissionCalculatorView(editor);
    paymentForm->setPaymentFieldListView(fieldListView);
    connect(paymentForm, &BaseWidget::closeButtonClicked, this, &PinScheme::onClose);
    connect(paymentForm, &BaseWidget::buttonClicked, this, &PinScheme::onPayClick);
    showWidget(paymentForm);
    updateAmountEditor(voucherPrice, true, true);
    // The first voucher is chosen already: a valid form can be paid at once.
    updatePayButton();
}

void PinScheme::setVoucherPrice(const QString& faceValue)
{
    // A face value that is no number costs the commission on nothing.
    const double face = faceValue.toDouble();
    voucherPrice = face + upperCalculator().commissionFor(face);
}

void PinScheme::updatePayButton()
{
    if (paymentForm && fieldListView)
        paymentForm->setButtonEnable(fieldListView->isValid());
}

void PinScheme::stopWaitingForVouchers()
{
    if (m_handler)
        m_handler->disconnect(this);
    m_handler.clear();
    vouchersCommand.id.clear();
    if (vouchersWaitForm)
        disconnect(vouchersWaitForm, &BaseWidget::waitTimeout, this, &PinScheme::onGetVouchersTimeout);
}
