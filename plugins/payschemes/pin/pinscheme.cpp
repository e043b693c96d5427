#include "pinscheme.h"

#include <common/abstractdb.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <common/voucherreceipt.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/lowercommissioncalculator.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/uppercommissioncalculator.h>
#include <gatewire/getvouchersresult.h>
#include <gatewire/response.h>
#include <operationflow/flowlog.h>
#include <schemeparts/amounteditor.h>
#include <schemeparts/receiptnotice.h>
#include <schemeparts/schemeforms.h>

#include <QScopedPointer>

namespace {

const QString nominationField = QStringLiteral("nomination");
// Seconds the gateway is given for the vouchers, and for the payment.
const int vouchersWaitSeconds = 120;
const int payingSeconds = 300;
const int finishDelayMs = 1000;
const int copyFinishDelayMs = 100;

// A form of the sale that tells something, "Close" as its main button.
DialogWidget* createMessageForm(const QString& title, const QString& text)
{
    return SchemeForms::createMessageForm(title, text, PinScheme::tr("Close"), SchemeForms::CloseButton::Shown);
}

} // namespace

PinScheme::PinScheme(QObject* parent)
    : AbstractPaymentProcess(parent)
    , lowerCalculator(new LowerCommissionCalculator)
    , upperCalculator(new UpperCommissionCalculator)
{
}

PinScheme::~PinScheme()
{
    delete lowerCalculator;
    delete upperCalculator;
}

bool PinScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    stopWaitingForVouchers();
    m_finishing = false;
    m_payment.clear();
    m_active = true;
    showGetVouchersForm();

    vouchersCommand = Utillity::comGetVouchers(objectName(), m_provider.providerId);
    flowLog.info(Q_FUNC_INFO, QStringLiteral("get vouchers"));
    const QSharedPointer<AbstractHandler> handler = Registry::handler();
    if (!handler) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("No gateway handler to ask for the vouchers"));
        stopWaitingForVouchers();
        showErrorForm(tr("Process error"));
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
    emit abortChecking();
    // An answer that comes after the end must not open a form.
    stopWaitingForVouchers();
    // A customer's contact belongs to one sale.
    m_customerPhoneOrEmail.clear();
    m_active = false;
    return true;
}

bool PinScheme::repeatPayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

bool PinScheme::duplicatePayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

bool PinScheme::copyRecipe(const Payment& payment, bool fiscal)
{
    m_payment = payment;
    printVoucherReceipt(fiscal);
    delayedFinish(copyFinishDelayMs);
    return true;
}

double PinScheme::minAmount() const
{
    return voucherPrice;
}

double PinScheme::maxAmount() const
{
    return voucherPrice;
}

void PinScheme::onClose()
{
    flowLog.info(Q_FUNC_INFO);
    // A sale whose receipt is out is finishing with success already.
    if (!m_active || m_finishing)
        return;
    stop();
    emit processFinished(false);
}

void PinScheme::onPayClick()
{
    flowLog.info(Q_FUNC_INFO);
    // One press, one payment: the button stays locked until the outcome.
    if (!m_active || !paymentForm || !paymentForm->isButtonEnable())
        return;
    paymentForm->setButtonEnable(false);
    if (!checkEnoughMoney(voucherPrice)) {
        updatePayButton();
        return;
    }

    // The provider's own "nomination" field receives the chosen face value.
    const FieldList entered = fieldListView->fields();
    for (Field& field : m_provider.fields) {
        if (entered.haveField(field.name))
            field.value = entered.fieldValue(field.name);
    }

    m_payment.clear();
    fillPreparedPayment(m_payment, voucherPrice, voucherPrice - lowerCalculator->toPayFor(voucherPrice));
    m_payment.onlyCheck = false;
    // Until its voucher is on paper, whatever ends this form.
    m_payment.comment = VoucherReceipt::notPrintedNote();

    if (!storeNewPayment(Q_FUNC_INFO)) {
        showErrorForm(tr("Payment was not stored"));
        return;
    }
    showWaitForm();
    startPaying(payingSeconds);
}

void PinScheme::onPayingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    flowLog.info(Q_FUNC_INFO);
    if (m_finishing)
        return;
    m_finishing = true;
    ReceiptNotice::finish(*this, printVoucherReceipt(true), ReceiptNotice::paymentReceiptNotPrinted(),
                          finishDelayMs);
}

bool PinScheme::printVoucherReceipt(bool fiscal)
{
    if (!printPaymentReceipt(fiscal))
        return false;
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db || m_payment.ptId <= 0)
        return true;
    const FindedPayment stored = db->findPaymentById(m_payment.ptId, m_payment.userId);
    if (stored.comment != VoucherReceipt::notPrintedNote())
        return true;
    for (const Attribute& attribute : stored.attributes) {
        if (attribute.name.compare(QLatin1String("voucher"), Qt::CaseInsensitive) == 0) {
            db->setPaymentComment(stored.ptId, QString(), stored.userId);
            break;
        }
    }
    return true;
}

void PinScheme::onPayingError(QString errorMsg)
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(errorMsg);
}

void PinScheme::onPayingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    // The sale stands in the database and the handler goes on with it.
    errorForm = createMessageForm(
        pendingPaymentTitle(),
        pendingPaymentText(tr("The voucher will be in the payment's details once the sale is registered.")));
    errorForm->setCloseButtonVisible(false);
    connect(errorForm, &BaseWidget::buttonClicked, this, &PinScheme::onClose);
    showWidget(errorForm);
}

void PinScheme::onGetVouchersTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    // The answer may still come: the scheme keeps listening for it.
    if (vouchersCommand.id.isEmpty())
        return;
    showErrorForm(tr("Response waiting timeout"));
}

void PinScheme::onCommissionCalculatorViewAmountChanged(double amount)
{
    Q_UNUSED(amount)
    showVoucherPrice(false, true);
}

void PinScheme::onCommissionCalculatorViewToPayChanged(double toPay)
{
    Q_UNUSED(toPay)
    showVoucherPrice(true, false);
}

void PinScheme::checkCommandResponse(QString commandId, Response* response)
{
    flowLog.info(Q_FUNC_INFO, commandId);
    // Answers to other listeners' commands are theirs to read and delete.
    if (vouchersCommand.id.isEmpty() || commandId != vouchersCommand.id)
        return;
    stopWaitingForVouchers();

    if (!response) {
        showErrorForm(tr("Process error"));
        return;
    }
    QScopedPointer<Response> owned(response);
    const auto* result = dynamic_cast<const GetVouchersResult*>(owned->result);
    if (owned->requestResult.code != RequestResultCode::Success || vouchersCommand.type != CommandType::Vouchers
        || !result) {
        showErrorForm(tr("Process error"));
        return;
    }
    const AttributeList vouchers = result->vouchers;
    owned.reset();
    if (vouchers.isEmpty())
        showErrorForm(tr("Sorry, currently there are no available voucher"));
    else
        showPayForm(vouchers);
}

void PinScheme::onPayFieldChanged(QString name, QString value)
{
    updatePayButton();
    if (name != nominationField)
        return;
    setVoucherPrice(value);
    showVoucherPrice(true, true);
}

void PinScheme::showGetVouchersForm()
{
    waitForm = createMessageForm(tr("Initialization..."), tr("Checking available vouchers. Please, wait"));
    connect(waitForm, &BaseWidget::closeButtonClicked, this, &PinScheme::onClose);
    connect(waitForm, &BaseWidget::waitTimeout, this, &PinScheme::onGetVouchersTimeout);
    waitForm->setWaitState(true, vouchersWaitSeconds);
    showWidget(waitForm);
}

void PinScheme::showPayForm(const AttributeList& vouchers)
{
    flowLog.info(Q_FUNC_INFO);
    const Commission& commission = m_provider.commission;
    lowerCalculator->setCommission(commission.percent, commission.min, commission.fix);
    upperCalculator->setCommission(commission.percent, commission.min, commission.fix);

    commissionView = new CommissionCalculatorView(true);
    connect(commissionView, &AbstractCommissionCalculatorView::amountChanged,
            this, &PinScheme::onCommissionCalculatorViewAmountChanged);
    connect(commissionView, &AbstractCommissionCalculatorView::toPayChanged,
            this, &PinScheme::onCommissionCalculatorViewToPayChanged);

    fieldListView = SchemeForms::createFieldList(this, m_needEnterCustomerPhone, m_customerPhoneOrEmail);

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
    for (const Field& field : qAsConst(m_provider.fields)) {
        if (field.name != nominationField)
            fieldListView->addPaymentField(field);
    }
    connect(fieldListView, &PaymentFieldListView::paymentFieldChanged, this, &PinScheme::onPayFieldChanged);

    paymentForm = SchemeForms::createPaymentForm(*this, tr("Pay"), false);
    paymentForm->setCommissionCalculatorView(commissionView);
    paymentForm->setPaymentFieldListView(fieldListView);
    connect(paymentForm, &BaseWidget::closeButtonClicked, this, &PinScheme::onClose);
    connect(paymentForm, &BaseWidget::buttonClicked, this, &PinScheme::onPayClick);
    showWidget(paymentForm);
    showVoucherPrice(true, true);
    // The first voucher is chosen already: a valid form can be paid at once.
    updatePayButton();
}

void PinScheme::showWaitForm()
{
    flowLog.info(Q_FUNC_INFO);
    waitForm = createMessageForm(tr("Processing of payment..."), tr("Payment in process. Please, wait"));
    connect(waitForm, &BaseWidget::closeButtonClicked, this, &PinScheme::onClose);
    waitForm->setWaitState(true, 0);
    showWidget(waitForm);
}

void PinScheme::showErrorForm(const QString& text)
{
    flowLog.info(Q_FUNC_INFO, text);
    errorForm = createMessageForm(tr("Error"), text);
    errorForm->setCloseButtonVisible(false);
    connect(errorForm, &BaseWidget::buttonClicked, this, &PinScheme::onClose);
    showWidget(errorForm);
}

void PinScheme::setVoucherPrice(const QString& faceValue)
{
    // A face value that is no number costs the commission on nothing.
    const double face = faceValue.toDouble();
    voucherPrice = face + upperCalculator->commissionFor(face);
}

void PinScheme::showVoucherPrice(bool writeAmount, bool writeToPay)
{
    // The range is the price alone: whatever is typed comes back to it.
    AmountEditor::update(*this, commissionView, *lowerCalculator, voucherPrice, voucherPrice, voucherPrice,
                         writeAmount, writeToPay);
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
    if (waitForm)
        disconnect(waitForm, &BaseWidget::waitTimeout, this, &PinScheme::onGetVouchersTimeout);
}
