// The payment form of the default scheme: building it, the amount editor,
// the pay buttons, the precheck and the image fields.

#include "defaultpaymentscheme.h"

#include <common/abstractdb.h>
#include <common/registry.h>
#include <forms/commissioncalculatorview.h>
#include <forms/imagepaymentfieldview.h>
#include <forms/labelfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>
#include <schemeparts/schemeforms.h>

#include <QVariantMap>

namespace {

// Passed to setHelpId() for each form that createPaymentWidget() builds.
const int m_paymentFormHelpId = 90;

} // namespace

// Makes the amount editor first, then the field list, and last the form that takes both. The pay
// button starts disabled, so the caller has to set the amount and let updatePayButtons() decide
// before anything can be paid.
void DefaultPaymentScheme::createPaymentWidget()
{
    flowLog.info(Q_FUNC_INFO);
    setCommission();
    CommissionCalculatorView* editor = createAmountEditor();

    // A rebuilt form shows the contact entered before.
    m_fieldList = SchemeForms::createFieldList(this, needEnterCustomerPhone(), customerPhoneOrEmail());

    // What the gateway answered to the check, above the provider's fields.
    if (m_payment.ptId > 0) {
        // Without a database the gateway's rows are simply left out and the form is still built.
        if (const QSharedPointer<AbstractDb> db = Registry::database()) {
            const AttributeList attributes = db->getAttributesById(m_payment.ptId, m_payment.userId);
            for (const Attribute& attribute : attributes) {
                if (!attribute.needShow())
                    continue;
                m_fieldList->addFieldView(SchemeForms::createLabelRow(attribute.displayName(), attribute.value));
            }
        }
    }

    m_fieldList->addPaymentFieldList(provider().fields);
    // Connected only once the provider's fields are in: a change signalled while they are added
    // would reach updatePayButtons() when m_paymentForm may still point to the previous form.
    connect(m_fieldList, &PaymentFieldListView::paymentFieldChanged,
            this, &DefaultPaymentScheme::onPaymentListViewFieldChanged);

    for (ImagePaymentFieldView* imageView : SchemeForms::imageFieldViews(*m_fieldList, provider().fields)) {
        connect(imageView, &ImagePaymentFieldView::editImageField, this, &DefaultPaymentScheme::onNeedEditImageField);
        connect(imageView, &ImagePaymentFieldView::removeImageField,
                this, &DefaultPaymentScheme::onNeedRemoveImageField);
    }

    // A provider with an online check gets "Check" on its first form; once m_checkPassed is set, a
    // rebuilt form says "Pay". A provider without a check starts with "Pay".
    const bool checkFirst = provider().isCheck(QString()) && !m_checkPassed;
    m_paymentForm = SchemeForms::createPaymentForm(*this, checkFirst ? tr("Check") : tr("Pay"), true);
    m_paymentForm->setCommissionCalculatorView(editor);
    m_paymentForm->setPaymentFieldListView(m_fieldList);
    m_paymentForm->setButtonEnable(false);
    m_paymentForm->setHelpId(m_paymentFormHelpId);

    m_precheckAvailable = SchemeForms::offerPrecheck(m_paymentForm, tr("Print precheck"));
    if (m_precheckAvailable)
        connect(m_paymentForm, &BaseWidget::secondButtonClicked, this, &DefaultPaymentScheme::onSecondButtonClick);

    // No precheck before the check.
    if (checkFirst)
        m_paymentForm->setSecondButtonVisible(false);

    connect(m_paymentForm, &BaseWidget::buttonClicked, this, &DefaultPaymentScheme::onPaymentWidgetButtonClicked);
    connect(m_paymentForm, &BaseWidget::closeButtonClicked, this, &DefaultPaymentScheme::onClose);
    // Called last, so an override finds paymentForm() and fieldList() already set to the new form.
    paymentWidgetCreated();
}

void DefaultPaymentScheme::paymentWidgetCreated()
{
}

void DefaultPaymentScheme::amountEditorChanged()
{
    // The to-pay value decides whether there is anything to pay.
    updatePayButtons();
}

// Uses the field list and the amount editor without testing them, so callers test first, as
// updatePayButtons() does. An amount of 10 with a commission of 10 leaves 0 to pay and is refused.
bool DefaultPaymentScheme::payable() const
{
    return m_fieldList->isValid() && amountEditor()->toPay() > 0;
}

// Does nothing while a form is missing or already deleted, so a late signal does no harm. An
// override of payable() governs both buttons through this one place.
void DefaultPaymentScheme::updatePayButtons()
{
    if (!m_paymentForm || !m_fieldList || !amountEditor())
        return;
    const bool enabled = payable();
    m_paymentForm->setButtonEnable(enabled);
    m_paymentForm->setSecondButtonEnable(enabled);
}

PaymentWidget* DefaultPaymentScheme::paymentForm() const
{
    return m_paymentForm;
}

PaymentFieldListView* DefaultPaymentScheme::fieldList() const
{
    return m_fieldList;
}

// The name and value are not needed, because payable() judges the whole list again after each
// change.
void DefaultPaymentScheme::onPaymentListViewFieldChanged(const QString& name, const QString& value)
{
    Q_UNUSED(name)
    Q_UNUSED(value)
    updatePayButtons();
}

// One button with two states, told apart by m_precheckAvailable: the first press prints the
// precheck and locks the form, the next one unlocks it for correction. A failed balance check
// leaves the state as it was.
void DefaultPaymentScheme::onSecondButtonClick()
{
    if (!m_paymentForm || !checkEnoughMoney(amountEditor()->amount()))
        return;

    if (m_precheckAvailable) {
        // After a passed check the provider already holds the checked values, so the fields are
        // not taken over again.
        if (!m_checkPassed)
            setFields(m_fieldList->fields());
        // The payment record is filled before createPaymentReceipt() is called, and the inputs are
        // locked so that the printed values stay the entered ones until "Correct" is pressed.
        fillPayment();
        amountEditor()->setEnabled(false);
        m_fieldList->setEnabled(false);
        m_precheckAvailable = false;
        createPaymentReceipt(false);
        m_paymentForm->setSecondButtonText(tr("Correct"));
        return;
    }

    m_precheckAvailable = true;
    m_fieldList->setEnabled(true);
    // A repeated payment keeps its amount.
    if (m_payment.parentPtId == 0)
        amountEditor()->setEnabled(true);
    m_paymentForm->setSecondButtonText(tr("Print precheck"));
    if (provider().isCheck(QString())) {
        // The corrected payment is checked again before it is paid.
        m_checkPassed = false;
        // As on a new form that checks first, the precheck stays hidden until the check has
        // passed.
        m_paymentForm->setSecondButtonVisible(false);
        m_paymentForm->setButtonText(tr("Check"));
    }
}

void DefaultPaymentScheme::onNeedEditImageField(const QString& fieldName, const QString& fieldCaption)
{
    // Kept in a member because the sub-process takes it later, when startSubProcess() runs.
    m_subProcessInput = ImageFieldInput::request(fieldName, fieldCaption);
    addProcess(QStringLiteral("input_image"));
}

// The input is handed over before start(). A sub-process that does not start is only logged, and
// the payment form stays as it is.
void DefaultPaymentScheme::startSubProcess()
{
    if (!subProcess())
        return;
    subProcess()->setInputData(m_subProcessInput);
    if (!subProcess()->start())
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Sub-process did not start"));
}

void DefaultPaymentScheme::finishSubProcess(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("success") : QStringLiteral("failed"));
    // After a failed input the image field keeps what it had.
    if (!isSuccess || !subProcess())
        return;
    m_imageFields.receive(subProcess()->getOutputData().toMap(), m_fieldList);
}

void DefaultPaymentScheme::onNeedRemoveImageField(const QString& fieldName, const QString& fieldValue)
{
    m_imageFields.remove(m_fieldList, fieldName, fieldValue);
}
