/*
 * Leads a money transfer through an identification sub-process, an input form, a sum form and a
 * done form. start() clears the last run and asks for the sub-process; finishSubProcess() takes
 * the sender from its answer and opens the input form, and from there each form's button opens the
 * next step. m_payment collects the comment and provider from the input form and the amounts from
 * the sum form, until onEnterSumComplete() stores it. m_accepted locks the sum form from the
 * accepted press on, and m_receiptPrinted carries the receipt's outcome to the end of the run.
 */
#include "createmoneytransfer.h"

#include <schemeparts/schemeforms.h>

#include <common/utillity.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QVariantMap>

namespace {

const int helpId = 130;

const char identificationProcess[] = "checkidentification";
const char phoneField[] = "PhoneSender";
const char commentField[] = "TransferComment";

} // namespace

CreateMoneyTransfer::CreateMoneyTransfer()
    : PaymentSchemeBase(nullptr)
{
}

bool CreateMoneyTransfer::start()
{
    flowLog.info(Q_FUNC_INFO);
    beginRun();
    m_payment.clear();
    // Left set from the last transfer, this flag would keep the sum form's buttons from being
    // updated and make onEnterSumComplete() return at once.
    m_accepted = false;
    m_receiptPrinted = false;
    addProcess(QLatin1String(identificationProcess));
    return true;
}

bool CreateMoneyTransfer::stop()
{
    flowLog.info(Q_FUNC_INFO);
    setInputData(QVariant());
    return PaymentSchemeBase::stop();
}

void CreateMoneyTransfer::startSubProcess()
{
    flowLog.info(Q_FUNC_INFO);
    if (subProcess())
        subProcess()->start();
}

void CreateMoneyTransfer::finishSubProcess(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("success") : QStringLiteral("failed"));
    // Without a successful identification the run ends here: no answer is read and no form opens.
    if (!isSuccess) {
        endWithoutSuccess();
        return;
    }
    const QVariantMap output = subProcess()->getOutputData().toMap();
    setIdentifiedClient(IdentifiedClient::fromAnswer(output));
    // An answer without a phone leaves the field as it was. The value is set before
    // showInputForm(), so it is in place when the views are built.
    if (output.contains(QLatin1String("phone")))
        setFieldValue(QLatin1String(phoneField), output.value(QStringLiteral("phone")).toString());
    showInputForm();
}

double CreateMoneyTransfer::minAmount() const
{
    const double minimum = getProviderMinAmount();
    // With a provider minimum of 100 and a commission of 2 on it, the smallest total is 102.
    return minimum + upperCalculator().commissionFor(minimum);
}

double CreateMoneyTransfer::maxAmount() const
{
    return getProviderMaxAmount();
}

void CreateMoneyTransfer::showInputForm()
{
    flowLog.info(Q_FUNC_INFO);
    setCommission();

    // The comment is made here and added after the provider's own fields; onInputComplete() reads
    // it back from its view by this name.
    Field comment;
    comment.name = QLatin1String(commentField);
    comment.caption = tr("Comment");
    comment.type = QStringLiteral("text");
    comment.maxLength = 255;
    fieldListView = SchemeForms::createFieldList(this, needEnterCustomerPhone());
    fieldListView->addPaymentFieldList(provider().fields);
    fieldListView->addPaymentField(comment);
    connect(fieldListView, &PaymentFieldListView::paymentFieldChanged, this,
            &CreateMoneyTransfer::onProviderFieldChanged);

    inputForm = SchemeForms::createPaymentForm(*this, tr("Next"), false);
    inputForm->setPaymentFieldListView(fieldListView);
    inputForm->setProviderName(tr("Money transfer"), false);
    inputForm->setHelpId(helpId);
    // The phone comes from the identification, so the operator sees it but cannot change it. A
    // provider without this field just skips the step.
    if (AbstractPaymentFieldView* phone = fieldListView->getPaymentFieldViewByName(QLatin1String(phoneField)))
        phone->setReadOnly(true);

    connect(inputForm, &BaseWidget::closeButtonClicked, this, &CreateMoneyTransfer::onClose);
    connect(inputForm, &BaseWidget::buttonClicked, this, &CreateMoneyTransfer::onInputComplete);
    // The button needs its first state here, because onProviderFieldChanged() updates it only when
    // a field changes.
    inputForm->setButtonEnable(fieldListView->isValid());
    showWidget(inputForm);
}

void CreateMoneyTransfer::onProviderFieldChanged(QString name, QString value)
{
    setFieldValue(name, value);
    // Both are QPointers and turn null once the widgets are deleted; the value is kept either way.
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
    m_payment.provider = provider();
    showEnterSum();
}

void CreateMoneyTransfer::showEnterSum()
{
    flowLog.info(Q_FUNC_INFO);
    CommissionCalculatorView* editor = createAmountEditor();
    // While an editor holds text it does not take (yet), the buttons stay
    // disabled: neither the value held before nor the one the editor would
    // correct it to is paid unseen. The editors report only values taken, so
    // their text is watched.
    for (QDoubleSpinBox* spinBox : {editor->amountSpinBox(), editor->toPaySpinBox()}) {
        if (auto* text = spinBox->findChild<QLineEdit*>())
            connect(text, &QLineEdit::textChanged, this, &CreateMoneyTransfer::updateSumButtons);
    }

    sumForm = SchemeForms::createPaymentForm(*this, tr("Accept"), false);
    sumForm->setCommissionCalculatorView(editor);
    sumForm->setProviderName(tr("Enter transfer sum"), false);
    connect(sumForm, &BaseWidget::closeButtonClicked, this, &CreateMoneyTransfer::onClose);
    connect(sumForm, &BaseWidget::buttonClicked, this, &CreateMoneyTransfer::onEnterSumComplete);

    if (SchemeForms::offerPrecheck(sumForm, tr("Print precheck")))
        connect(sumForm, &BaseWidget::secondButtonClicked, this, &CreateMoneyTransfer::onPrintPrecheck);

    showWidget(sumForm);
    // The editor starts at the smallest total allowed. The buttons are updated last, so that they
    // are judged by this amount and not by an editor still being set up.
    updateAmountEditor(minAmount(), true, true);
    editor->finishSetup();
    updateSumButtons();
}

void CreateMoneyTransfer::amountEditorChanged()
{
    updateSumButtons();
}

bool CreateMoneyTransfer::amountsAcceptable() const
{
    // Both boxes must hold text they accept, and at least one cent must be left to transfer: a
    // total of 2 that is all commission is refused. A missing editor gives false, which lets
    // callers use amountEditor() without a test of their own once this has returned true.
    const CommissionCalculatorView* editor = amountEditor();
    return editor && editor->amountSpinBox()->hasAcceptableInput() && editor->toPaySpinBox()->hasAcceptableInput()
        && Utillity::toCents(editor->toPay()) > 0;
}

void CreateMoneyTransfer::updateSumButtons()
{
    // Once the transfer is accepted, a late change of text must not enable the buttons again.
    if (!sumForm || m_accepted)
        return;
    const bool acceptable = amountsAcceptable();
    sumForm->setButtonEnable(acceptable);
    sumForm->setSecondButtonEnable(acceptable);
}

void CreateMoneyTransfer::fillPayment()
{
    // The commission is what the total holds beyond the sum to pay: 102 in total with 100 to pay
    // gives 2. Callers check amountsAcceptable() first, as the editor is used here without a null
    // test.
    const double total = amountEditor()->totalAmount();
    m_payment.ptId = 0;
    m_payment.parentPtId = 0;
    m_payment.parentUserId = 0;
    fillPreparedPayment(m_payment, total, total - amountEditor()->toPay());
    m_payment.onlyCheck = false;
}

void CreateMoneyTransfer::onPrintPrecheck()
{
    if (m_accepted || !amountsAcceptable())
        return;
    if (!checkEnoughMoney(amountEditor()->totalAmount()))
        return;
    // m_payment is filled but not stored and m_accepted stays false, so a precheck may be printed
    // again and "Accept" still works after it.
    fillPayment();
    createPaymentReceipt(false);
}

void CreateMoneyTransfer::onEnterSumComplete()
{
    flowLog.info(Q_FUNC_INFO);
    // One press stores once: a second click or Enter finds it pressed.
    if (m_accepted || !sumForm || !sumForm->isButtonEnable() || !amountsAcceptable())
        return;
    if (!checkEnoughMoney(amountEditor()->totalAmount()))
        return;

    // Set only after the amounts and the balance have passed, so a refusal above leaves the form
    // usable, and before the store, so that no second press gets through while it runs.
    m_accepted = true;
    sumForm->setButtonEnable(false);
    sumForm->setSecondButtonEnable(false);
    sumForm->setWaitState(true, 0);
    fillPayment();
    // If the store fails, m_accepted stays set: this run prints no receipt, shows no done form and
    // cannot store again.
    if (!storePayment(Q_FUNC_INFO,
                      QStringLiteral("Money transfer for provider %1 was not stored").arg(provider().providerId)))
        return;
    // The receipt follows the store, so none is printed for a transfer that was not stored. A
    // failed print does not hold back the done form; its result goes to finishAfterReceipt()
    // later.
    m_receiptPrinted = createPaymentReceipt(true);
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
    // A press that comes while the run is already finishing, or after the form is gone, does
    // nothing.
    if (isFinishing() || !doneForm)
        return;
    doneForm->setWaitState(true, 0);
    finishAfterReceipt(m_receiptPrinted);
}
