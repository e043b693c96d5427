/*
 * Puts an online account check between the fields page and the amount page of a deal.
 * onFieldsComplete() starts the check, and its outcome arrives in one of three handlers. Success
 * opens the amount page; an error or a time-out shows an error form, which is given showFieldsForm
 * as its next step.
 */
#include "dravikscheme.h"

#include <schemeparts/accountcheck.h>
#include <schemeparts/schemeforms.h>

#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>

namespace {

// Polls of the check's state, one a second, before the time-out.
const int checkSeconds = 120;

} // namespace

QString DravikScheme::pluginName() const
{
    return QStringLiteral("dravik");
}

int DravikScheme::typeCode() const
{
    return 20;
}

PaymentFieldListView* DravikScheme::createFieldListView()
{
    return SchemeForms::createFieldList(this, needEnterCustomerPhone());
}

bool DravikScheme::checkFields()
{
    return AccountCheck::checkFields(fieldList(), tr("Not valid account"));
}

void DravikScheme::onFieldsComplete()
{
    flowLog.info(Q_FUNC_INFO);
    // A busy or invalid page does not check (a second click, Enter).
    if (!fieldsForm() || !fieldsForm()->isButtonEnable())
        return;
    // Cleared first so that nothing of an earlier check stays in the record. The sum is entered
    // only after the check, so the provider's minimum stands in for it, converted to gate units.
    m_payment.clear();
    m_payment.amount = convertDealerToGateAmount(getProviderMinAmount());
    checkOnline(fieldsForm(), 0, checkSeconds);
}

void DravikScheme::onCheckingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    flowLog.info(Q_FUNC_INFO);
    showEnterSum();
}

void DravikScheme::onCheckingError(QString errorMessage)
{
    flowLog.info(Q_FUNC_INFO, errorMessage);
    // An error without a text of its own gets a general one.
    showErrorForm(errorMessage.isEmpty() ? tr("Account check error") : errorMessage, &DravikScheme::showFieldsForm);
}

void DravikScheme::onCheckingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(tr("Response waiting timeout"), &DravikScheme::showFieldsForm);
}
