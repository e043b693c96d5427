#include "itourscheme.h"

#include "itoursplit.h"

#include <schemeparts/amounteditor.h>
#include <schemeparts/schemeforms.h>
#include <schemeparts/splitstore.h>

#include <common/utillity.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/labelfieldview.h>
#include <forms/lowercommissioncalculator.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/uppercommissioncalculator.h>
#include <operationflow/flowlog.h>

namespace {

const int findFormHelpId = 90;
const int findWaitSeconds = 60;
// Polls of the check's state, one a second, before the time-out.
const int checkSeconds = 120;
const int finishDelayMs = 1000;

} // namespace

ItourScheme::ItourScheme()
    : AbstractPaymentProcess(nullptr)
    , lowerCalculator(new LowerCommissionCalculator)
    , upperCalculator(new UpperCommissionCalculator)
{
}

ItourScheme::~ItourScheme()
{
    delete lowerCalculator;
    delete upperCalculator;
}

bool ItourScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    m_payPressed = false;
    m_finishing = false;
    showFindForm();
    return true;
}

bool ItourScheme::stop()
{
    flowLog.info(Q_FUNC_INFO);
    emit abortChecking();
    // A customer's contact belongs to one payment.
    m_customerPhoneOrEmail.clear();
    return true;
}

bool ItourScheme::repeatPayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

bool ItourScheme::duplicatePayment(const Payment& payment)
{
    Q_UNUSED(payment)
    return false;
}

double ItourScheme::minAmount() const
{
    return getProviderMinAmount();
}

double ItourScheme::maxAmount() const
{
    return maxPayAmount;
}

void ItourScheme::showFindForm()
{
    maxPayAmount = getProviderMaxAmount();
    flowLog.info(Q_FUNC_INFO);
    const Commission& commission = m_provider.commission;
    lowerCalculator->setCommission(commission.percent, commission.min, commission.fix);
    upperCalculator->setCommission(commission.percent, commission.min, commission.fix);
    m_splitCalculator.setCommission(commission.percent, commission.min, commission.fix);
    m_splitCalculator.setLimits(getProviderMinAmount(), getProviderMaxAmount());

    findFieldListView = new PaymentFieldListView;
    findFieldListView->addPaymentFieldList(m_provider.fields);
    connect(findFieldListView, &PaymentFieldListView::paymentFieldChanged, this, &ItourScheme::onFindFieldChanged);

    findForm = SchemeForms::createPaymentForm(*this, tr("Find"), true);
    findForm->setPaymentFieldListView(findFieldListView);
    findForm->setHelpId(findFormHelpId);
    connect(findForm, &BaseWidget::closeButtonClicked, this, &ItourScheme::onClose);
    connect(findForm, &BaseWidget::buttonClicked, this, &ItourScheme::onFindClick);

    findForm->setButtonEnable(findFieldListView->isValid());
    showWidget(findForm);
}

void ItourScheme::onFindFieldChanged(QString name, QString value)
{
    Q_UNUSED(name)
    Q_UNUSED(value)
    if (findForm)
        findForm->setButtonEnable(findFieldListView->isValid());
}

void ItourScheme::onFindClick()
{
    flowLog.info(Q_FUNC_INFO);
    // A busy or invalid form does not search (a second click, Enter).
    if (!findForm || !findForm->isButtonEnable())
        return;
    m_provider.fields = findFieldListView->fields();
    // Nothing of an earlier run goes into the check.
    m_payment.clear();
    m_payment.amount = convertDealerToGateAmount(minAmount());
    findForm->setWaitState(true, findWaitSeconds);
    if (!addCheckPayment()) {
        showErrorForm(tr("Payment was not stored"));
        return;
    }
    startChecking(checkSeconds);
}

void ItourScheme::onCheckingComplete(AttributeList paymentAttributes)
{
    flowLog.info(Q_FUNC_INFO);
    if (paymentAttributes.isEmpty()) {
        showErrorForm(tr("Empty attributes received"));
        return;
    }
    // A sum due that is not a number counts as nothing due.
    const double charge = findAttributeValue(QStringLiteral("rur_charge"), paymentAttributes).toDouble();
    const QString refusal = refusalOf(charge);
    if (refusal.isEmpty())
        showPayForm(paymentAttributes);
    else
        showErrorForm(refusal);
}

QString ItourScheme::refusalOf(double charge) const
{
    if (Utillity::toCents(charge) <= 0)
        return tr("Nothing is due on this contract");
    // The least payment would pay more than is due.
    if (Utillity::toCents(charge + m_splitCalculator.commissionFor(charge)) < Utillity::toCents(minAmount())) {
        const int currency = userCurrencyId();
        return tr("The sum due, %1, is below the provider's least payment, %2: it cannot be paid")
            .arg(Utillity::currencyToString(currency, charge, false, true),
                 Utillity::currencyToString(currency, minAmount(), false, true));
    }
    return QString();
}

void ItourScheme::onCheckingError(QString errorMsg)
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(errorMsg);
}

void ItourScheme::onCheckingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    showErrorForm(tr("Response waiting timeout"));
}

void ItourScheme::showErrorForm(const QString& text)
{
    flowLog.info(Q_FUNC_INFO, text);
    errorForm = SchemeForms::createMessageForm(tr("Error"), text, tr("Close"), SchemeForms::CloseButton::Hidden);
    connect(errorForm, &BaseWidget::buttonClicked, this, &ItourScheme::onClose);
    showWidget(errorForm);
}

QString ItourScheme::findAttributeValue(QString name, const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.name == name)
            return attribute.value;
    }
    return QString();
}

void ItourScheme::addLabelField(QString caption, QString text)
{
    if (payFieldListView)
        payFieldListView->addFieldView(SchemeForms::createLabelRow(caption, text));
}

void ItourScheme::showPayForm(const AttributeList& attributes)
{
    flowLog.info(Q_FUNC_INFO);
    commissionView = new CommissionCalculatorView(true);
    connect(commissionView, &AbstractCommissionCalculatorView::amountChanged,
            this, &ItourScheme::onCommissionCalculatorViewAmountChanged);
    connect(commissionView, &AbstractCommissionCalculatorView::toPayChanged,
            this, &ItourScheme::onCommissionCalculatorViewToPayChanged);

    payFieldListView = SchemeForms::createFieldList(this, m_needEnterCustomerPhone);

    const double charge = findAttributeValue(QStringLiteral("rur_charge"), attributes).toDouble();
    addLabelField(tr("First name"), findAttributeValue(QStringLiteral("dogovor_name"), attributes));
    addLabelField(tr("Last name"), findAttributeValue(QStringLiteral("dogovor_surname"), attributes));
    addLabelField(tr("To pay"), Utillity::currencyToString(userCurrencyId(), charge, false, false));

    payForm = SchemeForms::createPaymentForm(*this, tr("Pay"), true);
    payForm->setCommissionCalculatorView(commissionView);
    payForm->setPaymentFieldListView(payFieldListView);
    connect(payForm, &BaseWidget::closeButtonClicked, this, &ItourScheme::onClose);
    connect(payForm, &BaseWidget::buttonClicked, this, &ItourScheme::onPayClick);

    if (SchemeForms::offerPrecheck(payForm, tr("Print precheck")))
        connect(payForm, &BaseWidget::secondButtonClicked, this, &ItourScheme::onPrintPrecheck);

    showWidget(payForm);
    // Each piece pays its own commission: the largest amount is the one
    // whose pieces pay the sum due, no more.
    maxPayAmount = charge + m_splitCalculator.commissionFor(charge);
    updateCommissionCalculatorView(maxPayAmount, true, true);
}

void ItourScheme::updateCommissionCalculatorView(double amount, bool setAmount, bool setToPay)
{
    // The to-pay value and the commission shown are those of the pieces.
    AmountEditor::update(*this, commissionView, m_splitCalculator, minAmount(), maxAmount(), amount, setAmount,
                         setToPay);
}

void ItourScheme::onCommissionCalculatorViewAmountChanged(double amount)
{
    updateCommissionCalculatorView(amount, false, true);
}

void ItourScheme::onCommissionCalculatorViewToPayChanged(double toPay)
{
    const double amount = toPay + m_splitCalculator.commissionFor(toPay);
    // A to-pay value no amount's pieces pay exactly is corrected in view.
    const bool corrected = Utillity::toCents(m_splitCalculator.toPayFor(amount)) != Utillity::toCents(toPay);
    updateCommissionCalculatorView(amount, true, corrected);
}

void ItourScheme::onPayClick()
{
    flowLog.info(Q_FUNC_INFO);
    // One press stores once: a second click or Enter finds it pressed.
    if (m_payPressed || !payForm || !payForm->isButtonEnable())
        return;
    const double total = commissionView->amount();
    const QList<Payment> pieces = piecesOf(total);
    // Limits under which the pieces would never end, or would leave a piece
    // that pays commission alone, are the catalogue's fault: the payment is
    // refused before anything is stored.
    if (pieces.isEmpty()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Provider %1 has limits %2..%3 that do not split %4")
                                       .arg(m_provider.providerId)
                                       .arg(getProviderMinAmount())
                                       .arg(getProviderMaxAmount())
                                       .arg(total));
        showErrorForm(tr("The provider's payment limits are wrong, the payment cannot be made"));
        return;
    }
    if (!checkEnoughMoney(total))
        return;

    m_payPressed = true;
    payForm->setButtonEnable(false);
    payForm->setSecondButtonEnable(false);
    payForm->setWaitState(true, 0);
    SplitStore store;
    const bool stored = store.store(pieces, Q_FUNC_INFO, [this](const Payment& piece) {
        m_payment = piece;
        createPaymentReceipt(true);
    });
    if (!stored) {
        showErrorForm(store.failureText(*this));
        return;
    }
    m_finishing = true;
    delayedFinish(finishDelayMs);
}

QList<Payment> ItourScheme::piecesOf(double total) const
{
    QList<Payment> pieces;
    for (double part : ItourSplit::pieces(total, getProviderMinAmount(), getProviderMaxAmount())) {
        if (Utillity::toCents(lowerCalculator->toPayFor(part)) <= 0)
            return QList<Payment>();
        pieces << piece(part);
    }
    return pieces;
}

Payment ItourScheme::piece(double part) const
{
    Payment payment;
    fillPreparedPayment(payment, part, part - lowerCalculator->toPayFor(part));
    payment.onlyCheck = false;
    return payment;
}

void ItourScheme::onPrintPrecheck()
{
    if (m_payPressed || !commissionView)
        return;
    const double amount = commissionView->amount();
    if (!checkEnoughMoney(amount))
        return;
    // A precheck of each piece, as "Pay" would print them.
    for (const Payment& each : piecesOf(amount)) {
        m_payment = each;
        createPaymentReceipt(false);
    }
}

void ItourScheme::onClose()
{
    flowLog.info(Q_FUNC_INFO);
    // The receipts are out: the run is ending with success already.
    if (m_finishing)
        return;
    stop();
    emit processFinished(false);
}
