/*
 * Leads from an identity check through an account check to the payment of the provider that the
 * account check names. The first sub-process fills the provider's fields, the account form then
 * sends a check-only payment, and an attribute of its answer picks the provider whose first scheme
 * runs as the second sub-process. identificationStage tells startSubProcess() and
 * finishSubProcess() which of the two is under way. m_subProcessStarted reports back whether
 * addProcess() led to a start, and is read as soon as that call returns.
 */
#include "checkvelmont.h"

#include <schemeparts/accountcheck.h>
#include <schemeparts/schemeforms.h>

#include <common/abstractdb.h>
#include <common/registry.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>

namespace {

// The attribute of the check's answer whose value is the id of the provider to pay.
const QString affiliationAttribute = QStringLiteral("affiliation.provider");
// Polls of the check's state, one a second, before the time-out.
const int checkSeconds = 120;

} // namespace

CheckVelmont::CheckVelmont()
    : PaymentSchemeBase(nullptr)
{
}

CheckVelmont::~CheckVelmont() = default;

QString CheckVelmont::pluginName() const
{
    return QStringLiteral("velmont_check");
}

int CheckVelmont::typeCode() const
{
    return 20;
}

bool CheckVelmont::start()
{
    flowLog.info(Q_FUNC_INFO);
    beginRun();
    // Both flags have to be set before addProcess(), because startSubProcess() reads the stage and
    // raises m_subProcessStarted.
    identificationStage = true;
    m_subProcessStarted = false;
    addProcess(QStringLiteral("checkordalis"));
    if (!m_subProcessStarted) {
        // Nothing would ever be shown: the run ends instead of hanging.
        flowLog.error(Q_FUNC_INFO, QStringLiteral("The identity check could not be started"));
        endWithoutSuccessLater();
    }
    // True even when the identity check did not start: the run has begun, and its failure is
    // reported after this return.
    return true;
}

QVariantMap CheckVelmont::fieldValues() const
{
    QVariantMap values;
    // The map is keyed by name, so of two fields with the same name the later value stays.
    for (const Field& field : provider().fields)
        values.insert(field.name, field.value);
    return values;
}

void CheckVelmont::startSubProcess()
{
    flowLog.info(Q_FUNC_INFO);
    OperationFlow* sub = subProcess();
    if (!sub)
        return;
    if (identificationStage) {
        m_subProcessStarted = true;
        // The identity check gets the field values alone; provider, currency, contact and client
        // are handed over only in the payment stage.
        sub->setInputData(fieldValues());
        sub->start();
        return;
    }
    // Only a payment scheme pays here: a flow that is no payment process
    // belongs to the process that owns it.
    auto* payment = qobject_cast<AbstractPaymentProcess*>(sub);
    if (!payment) {
        refuseSubProcess();
        return;
    }
    // Everything this run has gathered goes in before start(), so that the payment begins with it.
    payment->setInputData(fieldValues());
    payment->setUserCurrencyId(userCurrencyId());
    payment->setProvider(affiliatedProvider);
    payment->setCustomerPhoneOrEmail(customerPhoneOrEmail());
    payment->setIdentifiedClient(identifiedClient());
    // Relayed once, however often the scheme serves this process.
    connect(payment, &AbstractPaymentProcess::printReceipt, this, &AbstractPaymentProcess::printReceipt,
            Qt::UniqueConnection);
    // A scheme whose start begins no run (the refund, which only a stored
    // payment begins) would leave the operator waiting for nothing.
    if (!payment->start() || !payment->isActive()) {
        refuseSubProcess();
        return;
    }
    m_subProcessStarted = true;
}

void CheckVelmont::refuseSubProcess()
{
    flowLog.error(Q_FUNC_INFO, QStringLiteral("Provider %1 names the scheme '%2', which is not a payment")
                                   .arg(affiliatedProvider.providerId, affiliatedProvider.paySchemas.value(0)));
    // m_subProcessStarted stays false here, so startPayment() fails and onCheckingComplete() shows
    // "Provider not found".
    stopSubProcess();
}

void CheckVelmont::finishSubProcess(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("success") : QStringLiteral("failed"));
    // The payment's end, or a failed identity check, is the run's.
    if (!isSuccess || !identificationStage) {
        endWithSubProcess(isSuccess);
        return;
    }
    // From here on a sub-process is the payment, and its end, good or bad, ends the run.
    identificationStage = false;
    const QVariantMap answers = subProcess() ? subProcess()->getOutputData().toMap() : QVariantMap();
    setIdentifiedClient(IdentifiedClient::fromAnswer(answers));
    // An answer is taken only where a field bears its name; a field without an answer keeps its
    // value.
    for (const Field& field : qAsConst(provider().fields)) {
        if (answers.contains(field.name))
            setFieldValue(field.name, fieldText(answers.value(field.name)));
    }
    showAccountForm();
}

double CheckVelmont::minAmount() const
{
    return 0.0;
}

double CheckVelmont::maxAmount() const
{
    // The range is the single value 0; for the check's amount onAccountComplete() asks
    // getProviderMinAmount() instead.
    return minAmount();
}

void CheckVelmont::showAccountForm()
{
    flowLog.info(Q_FUNC_INFO);
    // List and form are made anew on each call, since the error form's "Close" leads back here
    // after a failed check.
    fieldListView = SchemeForms::createFieldList(this, needEnterCustomerPhone());
    fieldListView->addPaymentFieldList(provider().fields);
    // Connected after the fields are in, so that filling the list does not arrive as an edit while
    // accountForm still means the previous form or none.
    connect(fieldListView, &PaymentFieldListView::paymentFieldChanged, this, &CheckVelmont::onAccountChanged);

    accountForm = SchemeForms::createPaymentForm(*this, tr("Proceed"), true);
    // Clears the commission and amount hint that createPaymentForm() put in; no amount is entered
    // on this form.
    accountForm->setCommissionText(QString());
    accountForm->setPaymentFieldListView(fieldListView);
    connect(accountForm, &BaseWidget::closeButtonClicked, this, &CheckVelmont::onClose);
    connect(accountForm, &BaseWidget::buttonClicked, this, &CheckVelmont::onAccountComplete);
    // The change handler answers edits only, so fields already filled by the identity check need
    // this first test to enable the button.
    accountForm->setButtonEnable(checkFields());
    showWidget(accountForm);
}

bool CheckVelmont::checkFields()
{
    return AccountCheck::checkFields(fieldListView, tr("Not valid account"));
}

void CheckVelmont::onAccountChanged(QString name, QString value)
{
    setFieldValue(name, value);
    if (accountForm)
        accountForm->setButtonEnable(checkFields());
}

void CheckVelmont::onAccountComplete()
{
    flowLog.info(Q_FUNC_INFO);
    // A busy or invalid form does not check (a second click, Enter).
    if (!accountForm || !accountForm->isButtonEnable())
        return;
    // The same object serves repeated checks, so whatever the last one left in the payment is
    // dropped first.
    m_payment.clear();
    m_payment.amount = convertDealerToGateAmount(getProviderMinAmount());
    // With a wait of 0 the form stays busy until another replaces it, and the limit of polls ends
    // the check. The result is not needed: on failure checkOnline() has already shown the fatal
    // error.
    checkOnline(accountForm, 0, checkSeconds);
}

void CheckVelmont::onCheckingComplete(AttributeList paymentAttributes)
{
    flowLog.info(Q_FUNC_INFO);
    for (const Attribute& attribute : qAsConst(paymentAttributes)) {
        if (attribute.name.compare(affiliationAttribute, Qt::CaseInsensitive) != 0)
            continue;
        const QSharedPointer<AbstractDb> db = Registry::database();
        // Without a database this is an empty provider, which startPayment() refuses for its
        // missing id.
        affiliatedProvider = db ? db->getProvider(attribute.value, userId()) : Provider();
        if (startPayment())
            return;
        // The first attribute of that name decides; if its provider cannot be paid, later ones are
        // not tried.
        break;
    }
    showErrorForm(tr("Provider not found"));
}

bool CheckVelmont::startPayment()
{
    if (affiliatedProvider.providerId.isEmpty() || affiliatedProvider.paySchemas.isEmpty())
        return false;
    // Lower case makes the comparison with pluginName() hold for "Velmont_Check" too.
    const QString scheme = affiliatedProvider.paySchemas.first().toLower();
    // This process would be its own sub-process.
    if (scheme == pluginName()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Provider %1 names this check as its scheme")
                                       .arg(affiliatedProvider.providerId));
        return false;
    }
    // The identity stage left this true; without the reset a scheme that never started would pass
    // for a started one.
    m_subProcessStarted = false;
    addProcess(scheme);
    if (!m_subProcessStarted)
        flowLog.error(Q_FUNC_INFO, QStringLiteral("No payment scheme '%1' was started").arg(scheme));
    return m_subProcessStarted;
}

void CheckVelmont::onCheckingError(QString errorMessage)
{
    flowLog.info(Q_FUNC_INFO, errorMessage);
    // The gateway's reason, once: nothing else shows a check's refusal.
    showErrorForm(errorMessage.isEmpty() ? tr("Account check error")
                                         : tr("Account check error") + QLatin1Char('\n') + errorMessage);
}

void CheckVelmont::onCheckingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(tr("Response waiting timeout"));
}

void CheckVelmont::showErrorForm(const QString& message)
{
    flowLog.info(Q_FUNC_INFO, message);
    DialogWidget* form =
        SchemeForms::createMessageForm(tr("Error"), message, tr("Close"), SchemeForms::CloseButton::Hidden);
    // "Close" returns to the account form and the run goes on, so the operator can correct the
    // account and check again, whereas the base class's fatal error would end the run.
    connect(form, &BaseWidget::buttonClicked, this, &CheckVelmont::showAccountForm);
    showWidget(form);
}
