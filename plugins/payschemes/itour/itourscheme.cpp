/*
 * Pays the sum due on a contract, split into pieces by the provider's limits. The find form leads
 * to an online check; onCheckingComplete() reads the sum due from the answer and either refuses or
 * opens the pay form. There m_splitCalculator turns the sum due into the amount to take, while
 * piecesOf() cuts that amount into payments that go to SplitStore in one list. m_payment holds
 * whichever payment is being checked or printed, and m_payPressed bars a second storing.
 */
#include "itourscheme.h"

#include "itoursplit.h"

#include <schemeparts/schemeforms.h>
#include <schemeparts/splitstore.h>

#include <common/gatewayamount.h>
#include <common/utillity.h>
#include <forms/commissioncalculatorview.h>
#include <forms/labelfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>

namespace {

const int findFormHelpId = 90;
// Polls of the check's state, one a second, before the time-out; the find
// form waits as long.
const int checkSeconds = 120;

} // namespace

ItourScheme::ItourScheme()
    : PaymentSchemeBase(nullptr)
{
}

bool ItourScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    beginRun();
    // The object serves every payment, so the last one's press must be forgotten.
    m_payPressed = false;
    showFindForm();
    return true;
}

bool ItourScheme::stop()
{
    flowLog.info(Q_FUNC_INFO);
    return PaymentSchemeBase::stop();
}

double ItourScheme::minAmount() const
{
    return getProviderMinAmount();
}

double ItourScheme::maxAmount() const
{
    // The provider's limit until the pay form opens, then the sum due with its commission.
    return maxPayAmount;
}

void ItourScheme::showFindForm()
{
    // Undoes the limit that showPayForm() set for the previous contract.
    maxPayAmount = getProviderMaxAmount();
    flowLog.info(Q_FUNC_INFO);
    setCommission();
    // refusalOf() and showPayForm() rely on the calculator having this commission and these
    // limits.
    const Commission& commission = provider().commission;
    m_splitCalculator.setCommission(commission.percent, commission.min, commission.fix);
    m_splitCalculator.setLimits(getProviderMinAmount(), getProviderMaxAmount());

    PaymentWidget* form = createCheckForm(provider().fields, tr("Find"), true, [this] { onFindClick(); });
    form->setHelpId(findFormHelpId);
    showWidget(form);
}

void ItourScheme::onFindClick()
{
    flowLog.info(Q_FUNC_INFO);
    setFields(checkFormFields());
    // Nothing of an earlier run goes into the check.
    m_payment.clear();
    // The sum due is not known yet, so the check goes out with the provider's least amount,
    // converted for the gateway.
    m_payment.amount = convertDealerToGateAmount(minAmount());
    checkOnline(checkForm(), checkSeconds, checkSeconds);
}

void ItourScheme::onCheckingComplete(AttributeList paymentAttributes)
{
    flowLog.info(Q_FUNC_INFO);
    if (paymentAttributes.isEmpty()) {
        showFatalError(tr("Empty attributes received"));
        return;
    }
    const QString chargeText = findAttributeValue(QStringLiteral("rur_charge"), paymentAttributes);
    // No sum due at all is nothing due; one that is there must read.
    const GatewayAmount charge =
        chargeText.trimmed().isEmpty() ? GatewayAmount::ofCents(0) : GatewayAmount::read(chargeText);
    // An empty or blank text was taken as 0 above and ends in "Nothing is due"; only a text that
    // is there and unreadable ends here.
    if (!charge.isRead()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Sum due \"%1\" is no amount").arg(chargeText));
        showFatalError(tr("The gateway gives the sum due on this contract as %1, which is not an amount in roubles "
                          "and kopecks: the contract cannot be paid")
                           .arg(charge.cameAs()));
        return;
    }
    const QString refusal = refusalOf(charge.value());
    if (refusal.isEmpty())
        showPayForm(paymentAttributes, charge.value());
    else
        showFatalError(refusal);
}

// An empty text means the contract can be paid. The sum due counts with its commission: at a least
// payment of 10, a charge of 8 with commission 1 makes 9 and is refused, one of 9 with commission
// 1 makes 10 and passes.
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

// The first attribute of that name wins; a missing one reads the same as an empty one.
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

void ItourScheme::showPayForm(const AttributeList& attributes, double charge)
{
    flowLog.info(Q_FUNC_INFO);
    CommissionCalculatorView* editor = createAmountEditor();

    // Made before the rows, as addLabelField() does nothing without it.
    payFieldListView = SchemeForms::createFieldList(this, needEnterCustomerPhone());

    addLabelField(tr("First name"), findAttributeValue(QStringLiteral("dogovor_name"), attributes));
    addLabelField(tr("Last name"), findAttributeValue(QStringLiteral("dogovor_surname"), attributes));
    addLabelField(tr("To pay"), Utillity::currencyToString(userCurrencyId(), charge, false, false));

    payForm = SchemeForms::createPaymentForm(*this, tr("Pay"), true);
    payForm->setCommissionCalculatorView(editor);
    payForm->setPaymentFieldListView(payFieldListView);
    connect(payForm, &BaseWidget::closeButtonClicked, this, &ItourScheme::onClose);
    connect(payForm, &BaseWidget::buttonClicked, this, &ItourScheme::onPayClick);

    if (SchemeForms::offerPrecheck(payForm, tr("Print precheck")))
        connect(payForm, &BaseWidget::secondButtonClicked, this, &ItourScheme::onPrintPrecheck);

    showWidget(payForm);
    // Each piece pays its own commission: the largest amount is the one
    // whose pieces pay the sum due, no more.
    maxPayAmount = charge + m_splitCalculator.commissionFor(charge);
    // For 1000 due and a commission of 30, maxAmount() now gives 1030 and the editor gets that
    // amount.
    updateAmountEditor(maxPayAmount, true, true);
}

const AbstractCommissionCalculator& ItourScheme::toPayCalculator() const
{
    return m_splitCalculator;
}

void ItourScheme::toPayEdited(double toPay)
{
    // The commission is added on top, then the amount is turned back to see whether it yields the
    // typed sum. If 100 gives 103 but 103 gives back 99.99, corrected is true.
    const double amount = toPay + m_splitCalculator.commissionFor(toPay);
    const bool corrected = Utillity::toCents(m_splitCalculator.toPayFor(amount)) != Utillity::toCents(toPay);
    updateAmountEditor(amount, true, corrected);
}

void ItourScheme::onPayClick()
{
    flowLog.info(Q_FUNC_INFO);
    // One press stores once: a second click or Enter finds it pressed.
    if (m_payPressed || !payForm || !payForm->isButtonEnable())
        return;
    const double total = amountEditor()->amount();
    const QList<Payment> pieces = piecesOf(total);
    // Limits under which the pieces would never end, or would leave a piece
    // that pays commission alone, are the catalogue's fault: the payment is
    // refused before anything is stored.
    if (pieces.isEmpty()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Provider %1 has limits %2..%3 that do not split %4")
                                       .arg(provider().providerId)
                                       .arg(getProviderMinAmount())
                                       .arg(getProviderMaxAmount())
                                       .arg(total));
        showFatalError(tr("The provider's payment limits are wrong, the payment cannot be made"));
        return;
    }
    // Checked before the press is recorded, so a refusal here leaves "Pay" usable.
    if (!checkEnoughMoney(total))
        return;

    // Stays set after a failed store as well; start() clears it.
    m_payPressed = true;
    payForm->setButtonEnable(false);
    payForm->setSecondButtonEnable(false);
    payForm->setWaitState(true, 0);
    SplitStore store;
    const bool stored = store.store(pieces, Q_FUNC_INFO, [this](const Payment& piece) {
        // createPaymentReceipt() is not given the piece, so m_payment has to hold it first.
        m_payment = piece;
        moneyMoved(createPaymentReceipt(true));
    });
    // The pieces that stand are paid however the run ends.
    if (!stored) {
        showFatalError(store.failureText(*this));
        return;
    }
    finishAfterReceipt(true);
}

// An empty list means the total cannot be split properly. One piece whose commission eats it up,
// say 10 with commission 10, voids the whole list, so the caller never gets part of a payment.
QList<Payment> ItourScheme::piecesOf(double total) const
{
    QList<Payment> pieces;
    for (double part : ItourSplit::pieces(total, getProviderMinAmount(), getProviderMaxAmount())) {
        if (Utillity::toCents(lowerCalculator().toPayFor(part)) <= 0)
            return QList<Payment>();
        pieces << piece(part);
    }
    return pieces;
}

Payment ItourScheme::piece(double part) const
{
    Payment payment;
    // The commission is what the piece leaves over: 1000 with 970 to pay gives 30.
    fillPreparedPayment(payment, part, part - lowerCalculator().toPayFor(part));
    payment.onlyCheck = false;
    return payment;
}

void ItourScheme::onPrintPrecheck()
{
    // The loop below overwrites m_payment, which must not happen once "Pay" has begun storing.
    if (m_payPressed || !amountEditor())
        return;
    const double amount = amountEditor()->amount();
    if (!checkEnoughMoney(amount))
        return;
    // A precheck of each piece, as "Pay" would print them.
    for (const Payment& each : piecesOf(amount)) {
        m_payment = each;
        createPaymentReceipt(false);
    }
}
