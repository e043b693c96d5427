// The payment form of the default scheme: building it, the amount editor,
// the pay buttons, the precheck and the image fields.

#include "defaultpaymentscheme.h"

#include <common/abstractdb.h>
#include <common/registry.h>
#include <forms/commissioncalculatorview.h>
#include <forms/imagepaymentfieldview.h>
#include <forms/labelfieldview.h>
#include <forms/lowercommissioncalculator.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/uppercommissioncalculator.h>
#include <operationflow/flowlog.h>
#include <schemeparts/amounteditor.h>
#include <schemeparts/schemeforms.h>

#include <QVariantMap>

namespace {

const int paymentFormHelpId = 90;

} // namespace

void DefaultPaymentScheme::createPaymentWidget()
{
    flowLog.info(Q_FUNC_INFO);
    const Commission& commission = m_provider.commission;
    lowerCalculator->setCommission(commission.percent, commission.min, commission.fix);
    upperCalculator->setCommission(commission.percent, commission.min, commission.fix);

    commissionView = new CommissionCalculatorView(true);
    connect(commissionView, &AbstractCommissionCalculatorView::amountChanged,
            this, &DefaultPaymentScheme::onCommissionCalculatorViewAmountChanged);
    connect(commissionView, &AbstractCommissionCalculatorView::toPayChanged,
            this, &DefaultPaymentScheme::onCommissionCalculatorViewToPayChanged);

    // A rebuilt form shows the contact entered before.
    fieldListView = SchemeForms::createFieldList(this, m_needEnterCustomerPhone, m_customerPhoneOrEmail);

    // What the gateway answered to the check, above the provider's fields.
    if (m_payment.ptId > 0) {
        if (const QSharedPointer<AbstractDb> db = Registry::database()) {
            const AttributeList attributes = db->getAttributesById(m_payment.ptId, m_payment.userId);
            for (const Attribute& attribute : attributes) {
                if (!attribute.needShow())
                    continue;
                fieldListView->addFieldView(SchemeForms::createLabelRow(attribute.displayName(), attribute.value));
            }
        }
    }

    fieldListView->addPaymentFieldList(m_provider.fields);
    connect(fieldListView, &PaymentFieldListView::paymentFieldChanged,
            this, &DefaultPaymentScheme::onPaymentListViewFieldChanged);

    for (ImagePaymentFieldView* imageView : SchemeForms::imageFieldViews(*fieldListView, m_provider.fields)) {
        connect(imageView, &ImagePaymentFieldView::editImageField, this, &DefaultPaymentScheme::onNeedEditImageField);
        connect(imageView, &ImagePaymentFieldView::removeImageField,
                this, &DefaultPaymentScheme::onNeedRemoveImageField);
    }

    const bool checkFirst = m_provider.isCheck(QString()) && !checkPassed;
    paymentForm = SchemeForms::createPaymentForm(*this, checkFirst ? tr("Check") : tr("Pay"), true);
    paymentForm->setCommissionCalculatorView(commissionView);
    paymentForm->setPaymentFieldListView(fieldListView);
    paymentForm->setButtonEnable(false);
    paymentForm->setHelpId(paymentFormHelpId);

    precheckAvailable = SchemeForms::offerPrecheck(paymentForm, tr("Print precheck"));
    if (precheckAvailable)
        connect(paymentForm, &BaseWidget::secondButtonClicked, this, &DefaultPaymentScheme::onSecondButtonClick);

    // No precheck before the check.
    if (checkFirst)
        paymentForm->setSecondButtonVisible(false);

    connect(paymentForm, &BaseWidget::buttonClicked, this, &DefaultPaymentScheme::onPaymentWidgetButtonClicked);
    connect(paymentForm, &BaseWidget::closeButtonClicked, this, &DefaultPaymentScheme::onPaymentWidgetCloseClicked);
    paymentWidgetCreated();
}

void DefaultPaymentScheme::paymentWidgetCreated()
{
}

void DefaultPaymentScheme::updateCommissionCalculatorView(double amount, bool writeAmount, bool writeToPay)
{
    AmountEditor::update(*this, commissionView, *lowerCalculator, minAmount(), maxAmount(), amount, writeAmount,
                         writeToPay);
}

void DefaultPaymentScheme::onCommissionCalculatorViewAmountChanged(double amount)
{
    updateCommissionCalculatorView(amount, false, true);
    // The to-pay value decides whether there is anything to pay.
    updatePaymentWidgetButton();
}

void DefaultPaymentScheme::onCommissionCalculatorViewToPayChanged(double toPay)
{
    updateCommissionCalculatorView(toPay + upperCalculator->commissionFor(toPay), true, false);
    updatePaymentWidgetButton();
}

void DefaultPaymentScheme::updatePaymentWidgetButton()
{
    if (!paymentForm || !fieldListView || !commissionView)
        return;
    const bool enabled = fieldListView->isValid() && commissionView->toPay() > 0;
    paymentForm->setButtonEnable(enabled);
    paymentForm->setSecondButtonEnable(enabled);
}

void DefaultPaymentScheme::onPaymentListViewFieldChanged(const QString& name, const QString& value)
{
    Q_UNUSED(name)
    Q_UNUSED(value)
    updatePaymentWidgetButton();
}

void DefaultPaymentScheme::onSecondButtonClick()
{
    if (!paymentForm || !checkEnoughMoney(commissionView->amount()))
        return;

    if (precheckAvailable) {
        if (!checkPassed)
            m_provider.fields = fieldListView->fields();
        fillPayment();
        commissionView->setEnabled(false);
        fieldListView->setEnabled(false);
        precheckAvailable = false;
        createPaymentReceipt(false);
        paymentForm->setSecondButtonText(tr("Correct"));
        return;
    }

    precheckAvailable = true;
    fieldListView->setEnabled(true);
    // A repeated payment keeps its amount.
    if (m_payment.parentPtId == 0)
        commissionView->setEnabled(true);
    paymentForm->setSecondButtonText(tr("Print precheck"));
    if (m_provider.isCheck(QString())) {
        // The corrected payment is checked again before it is paid.
        checkPassed = false;
        paymentForm->setSecondButtonVisible(false);
        paymentForm->setButtonText(tr("Check"));
    }
}

void DefaultPaymentScheme::onNeedEditImageField(const QString& fieldName, const QString& fieldCaption)
{
    QVariantMap input;
    input.insert(QStringLiteral("fieldName"), fieldName);
    input.insert(QStringLiteral("imageCaption"), fieldCaption);
    subProcessInput = input;
    addProcess(QStringLiteral("input_image"));
}

void DefaultPaymentScheme::startSubProcess()
{
    if (!m_subProcess)
        return;
    m_subProcess->setInputData(subProcessInput);
    if (!m_subProcess->start())
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Sub-process did not start"));
}

void DefaultPaymentScheme::finishSubProcess(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("success") : QStringLiteral("failed"));
    if (!isSuccess || !m_subProcess)
        return;
    const QVariantMap output = m_subProcess->getOutputData().toMap();
    if (output.isEmpty())
        return;
    const QString path = output.value(QStringLiteral("imageFile")).toString();
    m_createdImageFiles.remember(path);
    setImageFieldValue(output.value(QStringLiteral("fieldName")).toString(), path);
}

void DefaultPaymentScheme::onNeedRemoveImageField(const QString& fieldName, const QString& fieldValue)
{
    m_createdImageFiles.removeFile(fieldValue);
    setImageFieldValue(fieldName, QString());
}

void DefaultPaymentScheme::setImageFieldValue(const QString& fieldName, const QString& path)
{
    if (!fieldListView)
        return;
    if (auto* imageView = qobject_cast<ImagePaymentFieldView*>(fieldListView->getPaymentFieldViewByName(fieldName)))
        imageView->setImageFieldValue(path);
}
