// The pages of a deal: fields, amount, confirmation, test payment wait, error.
#include "dealscheme.h"

#include "multipaymentstable.h"
#include "splitpaymentwidget.h"

#include <schemeparts/schemeforms.h>

#include <common/utillity.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/dialogwidget.h>
#include <forms/imagepaymentfieldview.h>
#include <forms/labelfieldview.h>
#include <forms/lowercommissioncalculator.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>
#include <forms/smartlayout.h>
#include <operationflow/flowlog.h>

#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Passed to setHelpId() of the fields page; the other pages here set no help id.
const int fieldsFormHelpId = 90;
const double leastPaymentLimit = 0.01;

} // namespace

// showFieldsForm() calls this for each new page, so an override must return a fresh list every
// time. If it returns a PaymentsFieldListViewWithCustomerPhone, that list is given the customer's
// contact before its fields are added.
PaymentFieldListView* DealScheme::createFieldListView()
{
    return new PaymentFieldListView;
}

QString DealScheme::commissionText() const
{
    return provider().getAmountText(userCurrencyId());
}

// The result goes straight to the "Proceed" button, when the page is built and after each field
// change. m_fieldList is a QPointer, so a list that is not there yet or is already deleted counts
// as not valid instead of crashing.
bool DealScheme::checkFields()
{
    return m_fieldList && m_fieldList->isValid();
}

bool DealScheme::fillsAgreementDate() const
{
    return true;
}

SplitPaymentWidget* DealScheme::createSplitPaymentWidget() const
{
    return new SplitPaymentWidget;
}

MultiPaymentsTable* DealScheme::createPaymentsTable() const
{
    return new MultiPaymentsTable;
}

// "Back" on the amount page leads here too, so the page and its list are built anew each time, and
// the two pointers move on to the new objects. The list must exist before the form, which takes it
// over and whose button depends on it.
void DealScheme::showFieldsForm()
{
    flowLog.info(Q_FUNC_INFO);
    m_fieldList = createFieldListView();
    if (auto* withPhone = qobject_cast<PaymentsFieldListViewWithCustomerPhone*>(m_fieldList.data()))
        withPhone->setCustomerPhoneOrEmail(customerPhoneOrEmail());
    m_fieldList->addPaymentFieldList(provider().fields);
    // Connected after the fields were added, so whatever the list emits while it is being filled
    // does not reach onFieldsChanged().
    connect(m_fieldList, &PaymentFieldListView::paymentFieldChanged, this, &DealScheme::onFieldsChanged);

    m_fieldsForm = SchemeForms::createPaymentForm(*this, tr("Proceed"), true);
    m_fieldsForm->setCommissionText(commissionText());
    m_fieldsForm->setHelpId(fieldsFormHelpId);
    m_fieldsForm->setPaymentFieldListView(m_fieldList);
    connect(m_fieldsForm, &BaseWidget::closeButtonClicked, this, &DealScheme::onClose);
    connect(m_fieldsForm, &BaseWidget::buttonClicked, this, &DealScheme::onFieldsComplete);
    // onFieldsChanged() runs on changes alone, so the first state of the button has to be set
    // here. Without it, a page prefilled with valid values would not reflect them until an edit.
    m_fieldsForm->setButtonEnable(checkFields());

    for (ImagePaymentFieldView* imageView : SchemeForms::imageFieldViews(*m_fieldList, provider().fields)) {
        connect(imageView, &ImagePaymentFieldView::editImageField, this, &DealScheme::onNeedEditImageField);
        connect(imageView, &ImagePaymentFieldView::removeImageField, this, &DealScheme::onNeedRemoveImageField);
    }
    showWidget(m_fieldsForm);
}

// The value is stored before the check, so an edition's checkFields() that looks at stored values
// judges the new one. The form can be gone by then; the value is still kept.
void DealScheme::onFieldsChanged(QString name, QString value)
{
    setFieldValue(name, value);
    if (m_fieldsForm)
        m_fieldsForm->setButtonEnable(checkFields());
}

void DealScheme::onFieldsComplete()
{
    // The button state carries the last result of checkFields(), so a call that comes while it is
    // off, or after the page is gone, does not leave the fields.
    if (!m_fieldsForm || !m_fieldsForm->isButtonEnable())
        return;
    showEnterSum();
}

// Reached from the fields page and by "Back" from the confirmation. dealAmount and
// maxPaymentAmount outlive the page, so coming back shows the amounts entered before.
void DealScheme::showEnterSum()
{
    flowLog.info(Q_FUNC_INFO);
    enterSumForm = createSplitPaymentWidget();
    enterSumForm->setLeftButtonVisible(true);
    enterSumForm->setLeftButtonText(tr("Back"));
    enterSumForm->setRightButtonVisible(false);
    enterSumForm->setCloseButtonVisible(true);
    enterSumForm->setButtonText(tr("Proceed"));
    enterSumForm->setCommissionText(commissionText());
    enterSumForm->setProviderName(tr("Enter amount"), false);
    connect(enterSumForm, &BaseWidget::leftButtonClicked, this, &DealScheme::showFieldsForm);
    connect(enterSumForm, &BaseWidget::closeButtonClicked, this, &DealScheme::onClose);
    connect(enterSumForm, &BaseWidget::buttonClicked, this, &DealScheme::showCheckDataForm);
    showWidget(enterSumForm);

    // minAmount() and maxAmount() include the commission, while the editors hold to-pay amounts.
    // With a minimum of 100 and a commission of 5, minAmount() is 105 and the deal editor starts
    // at 100.
    const double low = lowerCalculator().toPayFor(minAmount());
    const double high = lowerCalculator().toPayFor(maxAmount());
    QDoubleSpinBox* deal = enterSumForm->dealAmountSpinBox();
    QDoubleSpinBox* largest = enterSumForm->maxPaymentAmountSpinBox();
    deal->setRange(low, high);
    // A limit below a cent would split the deal into payments that pay the
    // provider nothing.
    largest->setRange(qMax(low, leastPaymentLimit), qMax(high, leastPaymentLimit));
    // Zero stands for an amount not chosen yet. With a range of 100 to 15000, a new deal opens as
    // 100 with a limit of 15000, which fits in one payment.
    if (dealAmount == 0)
        dealAmount = low;
    if (maxPaymentAmount == 0)
        maxPaymentAmount = high;
    deal->setValue(dealAmount);
    largest->setValue(maxPaymentAmount);
    // What is split is what the editors show, also where the range moved
    // a kept value.
    dealAmount = deal->value();
    maxPaymentAmount = largest->value();
    // Connected after setValue(), so filling the editors does not run the slots; the split is made
    // once by hand below.
    connect(deal, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &DealScheme::onTotalAmountChanged);
    connect(largest, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &DealScheme::onSplitAmountChanged);
    // Text the editors would still correct keeps "Proceed" off.
    for (QDoubleSpinBox* box : {deal, largest}) {
        // The spin box keeps its text in a child line edit. Its textChanged comes with each
        // keystroke, while valueChanged waits until the amount is taken, so the button would
        // otherwise lag behind the text.
        if (auto* edit = box->findChild<QLineEdit*>())
            connect(edit, &QLineEdit::textChanged, this, &DealScheme::updateEnterSumButton);
    }
    // The split comes first, because the button state reads payments.
    updatePayments();
    updateEnterSumButton();
}

// With 0 taken and 8000 typed but not finished, payments is still empty, yet the button is on,
// because showCheckDataForm() takes the 8000 before it shows the deal.
void DealScheme::updateEnterSumButton()
{
    if (enterSumForm)
        // What was taken has split already; what is still being typed
        // splits when "Proceed" takes it.
        enterSumForm->setButtonEnable(enterSumForm->hasAmountsToSplit()
                                      && (!payments.isEmpty() || enterSumForm->hasAmountsNotTaken()));
}

void DealScheme::showCheckDataForm()
{
    flowLog.info(Q_FUNC_INFO);
    if (m_payPressed || m_testPaymentRunning || !amountsAcceptable())
        return;
    // An amount still being typed is split before the deal is shown.
    if (enterSumForm)
        enterSumForm->takeTypedAmounts();

    // The spin boxes signal directly, so the amount slots have already returned here. Reading
    // payments or dealAmount any earlier could show the split of the previous amounts.
    checkDataForm = SchemeForms::createDialogForm(tr("Check input data"), tr("Pay"));
    checkDataForm->setLeftButtonVisible(true);
    checkDataForm->setLeftButtonText(tr("Back"));
    // A test payment that would pay the provider nothing is not offered.
    checkDataForm->setRightButtonVisible(offersTestPayment());
    // The text's first letter is a Cyrillic Er, as the point has always shown it.
    checkDataForm->setRightButtonText(tr("Рayment %1 rub").arg(Utillity::toAmountText(minToPay())));
    // An empty split still shows the page, but with "Pay" off, so the operator can go back.
    checkDataForm->setButtonEnable(!payments.isEmpty());

    auto* view = new PaymentFieldListView;
    view->setObjectName(QStringLiteral("PaymentTooltip"));
    auto* layout = new SmartLayout(2);
    layout->setMargin(10);
    view->setExternalLayout(layout);
    // The field is taken by value: clearing its required flag changes this copy and leaves the
    // provider's field as it was.
    const auto addReadOnly = [view](Field field) {
        field.required = false;
        AbstractPaymentFieldView* editor = PaymentFieldListView::createFieldViewFromField(field);
        editor->setPaymentField(field);
        editor->setReadOnly(true);
        view->addFieldView(editor);
    };
    // Fields that fail their check, such as an optional one left in an unusable state, are left
    // out of the summary rather than shown as they are.
    for (const Field& field : qAsConst(provider().fields)) {
        QString error;
        if (field.check(error))
            addReadOnly(field);
    }
    // The customer's contact is not read from the provider's fields, so its row is built from the
    // phone field's description and the stored contact.
    if (needEnterCustomerPhone()) {
        Field phone = PaymentsFieldListViewWithCustomerPhone::getPhoneFieldDescription();
        phone.value = customerPhoneOrEmail();
        addReadOnly(phone);
    }
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    layout->addFullRowWidget(separator);
    MultiPaymentsTable* table = createPaymentsTable();
    table->setPayments(payments);
    layout->addFullRowWidget(table);
    auto* dealRow = new QWidget;
    auto* dealLayout = new QVBoxLayout(dealRow);
    dealLayout->setContentsMargins(0, 0, 0, 0);
    dealLayout->addWidget(SchemeForms::createLabelRow(
        tr("Deal amount"), Utillity::currencyToString(userCurrencyId(), dealAmount, false, false)));
    dealLayout->addStretch();
    layout->addFullRowWidget(dealRow);
    layout->addStretch();
    // A deal of many payments is longer than the page: it scrolls.
    checkDataForm->setContentWidget(view, true);

    connect(checkDataForm, &BaseWidget::leftButtonClicked, this, &DealScheme::showEnterSum);
    connect(checkDataForm, &BaseWidget::closeButtonClicked, this, &DealScheme::onClose);
    connect(checkDataForm, &BaseWidget::buttonClicked, this, &DealScheme::onCheckDataComplete);
    connect(checkDataForm, &BaseWidget::rightButtonClicked, this, &DealScheme::onMakeTestPayment);
    // The second button is connected just when offerPrecheck() reports that the precheck is
    // offered.
    if (SchemeForms::offerPrecheck(checkDataForm, tr("Print precheck")))
        connect(checkDataForm, &BaseWidget::secondButtonClicked, this, &DealScheme::onPrintPrecheck);
    showWidget(checkDataForm);
}

// Closing this page goes to onAbortTestPayment() and not to onClose() as on the pages before it,
// because a test payment is under way while it shows.
void DealScheme::showWaitForm()
{
    waitForm = SchemeForms::createWaitForm(tr("Processing of payment..."), tr("Payment in process. Please, wait"),
                                           tr("Close"), SchemeForms::CloseButton::Shown);
    connect(waitForm, &BaseWidget::closeButtonClicked, this, &DealScheme::onAbortTestPayment);
    waitForm->setWaitState(true, 0);
    showWidget(waitForm);
}

// The close button is hidden, so the main button is the way on and next decides where it leads,
// for example to showFieldsForm(). The form needs no member, as nothing here returns to it.
void DealScheme::showErrorForm(const QString& message, void (DealScheme::*next)())
{
    flowLog.info(Q_FUNC_INFO, message);
    DialogWidget* form =
        SchemeForms::createMessageForm(tr("Error"), message, tr("Close"), SchemeForms::CloseButton::Hidden);
    connect(form, &BaseWidget::buttonClicked, this, next);
    showWidget(form);
}

// Null again once the shown page has been deleted, so callers must test the result each time.
PaymentWidget* DealScheme::fieldsForm() const
{
    return m_fieldsForm;
}

PaymentFieldListView* DealScheme::fieldList() const
{
    return m_fieldList;
}
