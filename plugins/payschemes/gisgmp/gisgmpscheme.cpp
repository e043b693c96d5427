/*
 * Takes a bill payment from the search to the stored record. start() resets the run and shows the
 * find form; the find click sends a check, whose answer fills bills and leads to the information
 * form or to an error. The Next click opens the pay form for the chosen bill, and the Pay click
 * stores the payment and prints its receipt. The steps share bills, selectedBillNumber and
 * m_billRefusal, so a bill must have been shown before the pay form is built.
 */
#include "gisgmpscheme.h"

#include <schemeparts/schemeforms.h>

#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>

namespace {

const int findFormHelpId = 90;
// Polls of the search's state, one a second, before the time-out.
const int checkSeconds = 120;

} // namespace

GisgmpScheme::GisgmpScheme()
    : PaymentSchemeBase(nullptr)
{
}

bool GisgmpScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    beginRun();
    // The same object serves the next payment too: a flag left true would make onPayClick() and
    // onPrintPrecheck() ignore their buttons for the whole run.
    m_payPressed = false;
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
    return PaymentSchemeBase::stop();
}

double GisgmpScheme::minAmount() const
{
    return getProviderMinAmount();
}

double GisgmpScheme::maxAmount() const
{
    return getProviderMaxAmount();
}

// The result of the lookup is not tested, so the name has to exist among the provider's fields.
// The flag is set on the copy and leaves the catalogue as it is.
Field GisgmpScheme::requiredField(const QString& name) const
{
    Field field;
    provider().fields.getFieldByName(name, field);
    field.required = true;
    return field;
}

void GisgmpScheme::showFindForm()
{
    // A bill shown in the last run narrowed the range to its own amount; the provider's limits are
    // put back here.
    setEditorRange(getProviderMinAmount(), getProviderMaxAmount());
    setCommission();
    flowLog.info(Q_FUNC_INFO);

    FieldList document;
    document.addField(requiredField(QStringLiteral("doc_type")));
    document.addField(requiredField(QStringLiteral("doc_number")));
    PaymentWidget* form = createCheckForm(document, tr("Find"), false, [this] { onFindClick(); });
    form->setHelpId(findFormHelpId);
    showWidget(form);
}

// Searches for bills by sending a check that holds just the document fields. The provider's fields
// are swapped for those of the form while the check is started and are put back afterwards.
void GisgmpScheme::onFindClick()
{
    flowLog.info(Q_FUNC_INFO);
    // The check carries the document alone; the pay form reads the
    // catalogue's fields again.
    const FieldList catalogue = provider().fields;
    setFields(checkFormFields());
    const double minimum = minAmount();
    const double commission = upperCalculator().commissionFor(minimum);
    // Nothing of an earlier run goes into the check.
    m_payment.clear();
    // No charge is known yet, so the check carries the provider's minimum with commission on top:
    // a minimum of 10 with a commission of 0.5 gives 10.5 and 0.5, each then converted to gate
    // units.
    m_payment.amount = convertDealerToGateAmount(minimum + commission);
    m_payment.commission = convertDealerToGateAmount(commission);
    checkOnline(checkForm(), 0, checkSeconds);
    // Must follow checkOnline(), which needs the document's fields in place. Left out,
    // requiredField() would look for "fio", "birth_date" and "bill_number" among the two document
    // fields.
    setFields(catalogue);
}

// Bills take precedence: the description is shown as an error only when the answer held no bill,
// and a fixed text stands in when it had neither.
void GisgmpScheme::onCheckingComplete(AttributeList paymentAttributes)
{
    flowLog.info(Q_FUNC_INFO);
    bills.parse(paymentAttributes);
    if (!bills.isEmpty())
        showInfoForm();
    else if (!bills.description().isEmpty())
        showFatalError(bills.description());
    else
        showFatalError(tr("Empty attributes received"));
}

// showBillInfo() sets m_billRefusal for the bill on display, so this test holds even if a click
// arrives while the button should be off.
void GisgmpScheme::onNextClick()
{
    if (!m_billRefusal.isEmpty())
        return;
    showPayForm();
}

void GisgmpScheme::showPayForm()
{
    flowLog.info(Q_FUNC_INFO);
    CommissionCalculatorView* editor = createAmountEditor();

    FieldList payer;
    payer.addField(requiredField(QStringLiteral("fio")));
    payer.addField(requiredField(QStringLiteral("birth_date")));
    Field billNumber = requiredField(QStringLiteral("bill_number"));
    // The number comes from the bill picked on the information form and is made read-only below,
    // so the payment cannot name another bill than the one whose amount is charged.
    billNumber.value = selectedBillNumber;
    payer.addField(billNumber);

    payView = SchemeForms::createFieldList(this, needEnterCustomerPhone());
    payView->addPaymentFieldList(payer);
    if (AbstractPaymentFieldView* billView = payView->getPaymentFieldViewByName(QStringLiteral("bill_number")))
        billView->setReadOnly(true);
    connect(payView, &PaymentFieldListView::paymentFieldChanged, this, &GisgmpScheme::onPayFieldChanged);

    payForm = SchemeForms::createPaymentForm(*this, tr("Pay"), false);
    payForm->setCommissionCalculatorView(editor);
    payForm->setPaymentFieldListView(payView);
    connect(payForm, &BaseWidget::closeButtonClicked, this, &GisgmpScheme::onClose);
    connect(payForm, &BaseWidget::buttonClicked, this, &GisgmpScheme::onPayClick);

    if (SchemeForms::offerPrecheck(payForm, tr("Print precheck")))
        connect(payForm, &BaseWidget::secondButtonClicked, this, &GisgmpScheme::onPrintPrecheck);
    // Sets the buttons for the fields as they are first shown; later changes arrive through
    // onPayFieldChanged().
    updatePayButtons();

    showWidget(payForm);
    // showBillInfo() made the range's minimum and maximum equal, so the maximum is the exact sum
    // to pay: a charge of 1000 with a commission of 20 puts 1020 into the editor.
    updateAmountEditor(editorMaximum(), true, true);
}

void GisgmpScheme::updatePayButtons()
{
    // Both are guarded pointers that turn null when their widget is destroyed.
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

void GisgmpScheme::fillPayment()
{
    const double amount = amountEditor()->amount();
    setFields(payView->fields());
    m_payment.clear();
    // The commission is what remains of the entered amount after the part that goes to the bill:
    // for 1020 with 1000 to pay for, it is 20.
    fillPreparedPayment(m_payment, amount, amount - lowerCalculator().toPayFor(amount));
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
    // Both buttons go off before the money check; if the money is not enough, updatePayButtons()
    // brings them back for another try.
    payForm->setButtonEnable(false);
    payForm->setSecondButtonEnable(false);
    if (!checkEnoughMoney(amountEditor()->amount())) {
        updatePayButtons();
        return;
    }
    // Set only after the money check, so a refusal there can be retried. The disabled button alone
    // is not enough, since a field change turns it on again through updatePayButtons(). A failed
    // store leaves the flag set until start().
    m_payPressed = true;
    fillPayment();
    if (!storePayment(Q_FUNC_INFO))
        return;
    payForm->setWaitState(true, 0);
    finishWithReceipt(true);
}

// Prints from a filled record without storing it. After Pay was pressed it must do nothing,
// because fillPayment() would clear the record of the payment being stored.
void GisgmpScheme::onPrintPrecheck()
{
    if (m_payPressed || !payForm || !payForm->isSecondButtonEnable())
        return;
    if (!checkEnoughMoney(amountEditor()->amount()))
        return;
    fillPayment();
    createPaymentReceipt(false);
}
