#include "createmoneytransfer.h"

#include <schemeparts/amounteditor.h>
#include <schemeparts/schemeforms.h>

#include <common/utillity.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/lowercommissioncalculator.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/uppercommissioncalculator.h>
#include <operationflow/flowlog.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QVariantMap>

namespace {

const int helpId = 130;
const int finishDelayMs = 1000;

const char identificationProcess[] = "checkidentification";
const char phoneField[] = "PhoneSender";
const char commentField[] = "TransferComment";

} // namespace

CreateMoneyTransfer::CreateMoneyTransfer()
    : AbstractPaymentProcess(nullptr)
    , lowerCalculator(new LowerCommissionCalculator)
    , upperCalculator(new UpperCommissionCalculator)
{
}

CreateMoneyTransfer::~CreateMoneyTransfer()
{
    delete lowerCalculator;
    delete upperCalculator;
}

bool CreateMoneyTransfer::start()
{
    flowLog.info(Q_FUNC_INFO);
    m_payment.clear();
    m_accepted = false;
    m_finishing = false;
    addProcess(QLatin1String(identificationProcess));
    return true;
}

bool CreateMoneyTransfer::stop()
{
    flowLog.info(Q_FUNC_INFO);
    m_inputData = QVariant();
    // A customer's contact belongs to one transfer.
    m_customerPhoneOrEmail.clear();
    return true;
}

void CreateMoneyTransfer::startSubProcess()
{
    flowLog.info(Q_FUNC_INFO);
    if (m_subProcess)
        m_subProcess->start();
}

void CreateMoneyTransfer::finishSubProcess(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("success") : QStringLiteral("failed"));
    if (!isSuccess) {
        stop();
        emit processFinished(false);
        return;
    }
    const QVariantMap output = m_subProcess->getOutputData().toMap();
    if (output.contains(QLatin1String("phone")))
        m_provider.setFieldValue(QLatin1String(phoneField), output.value(QStringLiteral("phone")).toString());
    showInputForm();
}

bool CreateMoneyTransfer::repeatPayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

bool CreateMoneyTransfer::duplicatePayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

double CreateMoneyTransfer::minAmount() const
{
    const double minimum = getProviderMinAmount();
    return minimum + upperCalculator->commissionFor(minimum);
}

double CreateMoneyTransfer::maxAmount() const
{
    return getProviderMaxAmount();
}

void CreateMoneyTransfer::showInputForm()
{
    flowLog.info(Q_FUNC_INFO);
    const Commission& commission = m_provider.commission;
    lowerCalculator->setCommission(commission.percent, commission.min, commission.fix);
    upperCalculator->setCommission(commission.percent, commission.min, commission.fix);

    Field comment;
    comment.name = QLatin1String(commentField);
    comment.caption = tr("Comment");
    comment.type = QStringLiteral("text");
    comment.maxLength = 255;
    fieldListView = SchemeForms::createFieldList(this, m_needEnterCustomerPhone);
    fieldListView->addPaymentFieldList(m_provider.fields);
    fieldListView->addPaymentField(comment);
    connect(fieldListView, &PaymentFieldListView::paymentFieldChanged, this,
            &CreateMoneyTransfer::onProviderFieldChanged);

    inputForm = SchemeForms::createPaymentForm(*this, tr("Next"), false);
    inputForm->setPaymentFieldListView(fieldListView);
    inputForm->setProviderName(tr("Money transfer"), false);
    inputForm->setHelpId(helpId);
    if (AbstractPaymentFieldView* phone = fieldListView->getPaymentFieldViewByName(QLatin1String(phoneField)))
        phone->setReadOnly(true);

    connect(inputForm, &BaseWidget::closeButtonClicked, this, &CreateMoneyTransfer::onClose);
    connect(inputForm, &BaseWidget::buttonClicked, this, &CreateMoneyTransfer::onInputComplete);
    inputForm->setButtonEnable(fieldListView->isValid());
    showWidget(inputForm);
}

void CreateMoneyTransfer::onProviderFieldChanged(QString name, QString value)
{
    m_provider.setFieldValue(name, value);
    if (inputForm && fieldListView)
        inputForm->setButtonEnable(fieldListView->isValid());
}

void CreateMoneyTransfer::onInputComplete()
{
    flowLog.info(Q_FUNC_INFO);
    if (!inputForm || !fieldListView || !inputForm->isButtonEnable())
        return;
    if (AbstractPaymentFieldView* comment = fieldListView->getPaymentFieldViewByName(QLatin1String(commentField)))
        m_payment.comment = comment->value();
    m_payment.provider = m_provider;
    showEnterSum();
}

void CreateMoneyTransfer::showEnterSum()
{
    flowLog.info(Q_FUNC_INFO);
    commissionView = new CommissionCalculatorView(true);
    connect(commissionView, &AbstractCommissionCalculatorView::amountChanged, this,
            &CreateMoneyTransfer::onCommissionCalculatorViewAmountChanged);
    connect(commissionView, &AbstractCommissionCalculatorView::toPayChanged, this,
            &CreateMoneyTransfer::onCommissionCalculatorViewToPayChanged);
    // While an editor holds text it does not take (yet), the buttons stay
    // disabled: neither the value held before nor the one the editor would
    // correct it to is paid unseen. The editors report only values taken, so
    // their text is watched.
    for (QDoubleSpinBox* editor : {commissionView->amountSpinBox(), commissionView->toPaySpinBox()}) {
        if (auto* text = editor->findChild<QLineEdit*>())
            connect(text, &QLineEdit::textChanged, this, &CreateMoneyTransfer::updateSumButtons);
    }

    sumForm = SchemeForms::createPaymentForm(*this, tr("Accept"), false);
    sumForm->setCommissionCalculatorView(commissionView);
    sumForm->setProviderName(tr("Enter transfer sum"), false);
    connect(sumForm, &BaseWidget::closeButtonClicked, this, &CreateMoneyTransfer::onClose);
    connect(sumForm, &BaseWidget::buttonClicked, this, &CreateMoneyTransfer::onEnterSumComplete);

    if (SchemeForms::offerPrecheck(sumForm, tr("Print precheck")))
        connect(sumForm, &BaseWidget::secondButtonClicked, this, &CreateMoneyTransfer::onPrintPrecheck);

    showWidget(sumForm);
    updateCommissionCalculatorView(minAmount(), true, true);
    commissionView->finishSetup();
    updateSumButtons();
}

void CreateMoneyTransfer::updateCommissionCalculatorView(double amount, bool setAmount, bool setToPay)
{
    AmountEditor::update(*this, commissionView, *lowerCalculator, minAmount(), maxAmount(), amount, setAmount,
                         setToPay);
}

void CreateMoneyTransfer::onCommissionCalculatorViewAmountChanged(double amount)
{
    updateCommissionCalculatorView(amount, false, true);
    updateSumButtons();
}

void CreateMoneyTransfer::onCommissionCalculatorViewToPayChanged(double toPay)
{
    updateCommissionCalculatorView(toPay + upperCalculator->commissionFor(toPay), true, false);
    updateSumButtons();
}

bool CreateMoneyTransfer::amountsAcceptable() const
{
    return commissionView && commissionView->amountSpinBox()->hasAcceptableInput()
        && commissionView->toPaySpinBox()->hasAcceptableInput() && Utillity::toCents(commissionView->toPay()) > 0;
}

void CreateMoneyTransfer::updateSumButtons()
{
    if (!sumForm || m_accepted)
        return;
    const bool acceptable = amountsAcceptable();
    sumForm->setButtonEnable(acceptable);
    sumForm->setSecondButtonEnable(acceptable);
}

void CreateMoneyTransfer::fillPayment()
{
    const double total = commissionView->totalAmount();
    m_payment.ptId = 0;
    m_payment.parentPtId = 0;
    m_payment.parentUserId = 0;
    fillPreparedPayment(m_payment, total, total - commissionView->toPay());
    m_payment.onlyCheck = false;
}

void CreateMoneyTransfer::onPrintPrecheck()
{
    if (m_accepted || !amountsAcceptable())
        return;
    if (!checkEnoughMoney(commissionView->totalAmount()))
        return;
    fillPayment();
    createPaymentReceipt(false);
}

void CreateMoneyTransfer::onEnterSumComplete()
{
    flowLog.info(Q_FUNC_INFO);
    // One press stores once: a second click or Enter finds it pressed.
    if (m_accepted || !sumForm || !sumForm->isButtonEnable() || !amountsAcceptable())
        return;
    if (!checkEnoughMoney(commissionView->totalAmount()))
        return;

    m_accepted = true;
    sumForm->setButtonEnable(false);
    sumForm->setSecondButtonEnable(false);
    sumForm->setWaitState(true, 0);
    fillPayment();
    if (!storeNewPayment(Q_FUNC_INFO, QStringLiteral("Money transfer for provider %1 was not stored")
                                          .arg(m_provider.providerId))) {
        showErrorForm(tr("Payment was not stored"));
        return;
    }
    createPaymentReceipt(true);
    showDoneForm();
}

void CreateMoneyTransfer::showDoneForm()
{
    flowLog.info(Q_FUNC_INFO);
    doneForm = SchemeForms::createDoneForm(tr("Done"), tr("Money transfer created"), tr("Print receipt"));
    connect(doneForm, &BaseWidget::buttonClicked, this, &CreateMoneyTransfer::onDoneComplete);
    showWidget(doneForm);
}

void CreateMoneyTransfer::onDoneComplete()
{
    flowLog.info(Q_FUNC_INFO);
    if (m_finishing || !doneForm)
        return;
    m_finishing = true;
    doneForm->setWaitState(true, 0);
    delayedFinish(finishDelayMs);
}

void CreateMoneyTransfer::showErrorForm(const QString& message)
{
    flowLog.info(Q_FUNC_INFO, message);
    errorForm = SchemeForms::createMessageForm(tr("Error"), message, tr("Close"), SchemeForms::CloseButton::Hidden);
    connect(errorForm, &BaseWidget::buttonClicked, this, &CreateMoneyTransfer::onClose);
    showWidget(errorForm);
}

void CreateMoneyTransfer::onClose()
{
    flowLog.info(Q_FUNC_INFO);
    // The transfer is stored: the run is ending with success already.
    if (m_finishing)
        return;
    stop();
    emit processFinished(false);
}
