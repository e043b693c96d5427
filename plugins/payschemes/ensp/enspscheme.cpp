#include "enspscheme.h"

#include <common/utillity.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/paymentfieldlistview.h>

namespace {

const QString accountField = QStringLiteral("account");
const QString checkValueField = QStringLiteral("cs");
const QString penaltyField = QStringLiteral("peni");
const QString noPenalty = QStringLiteral("00,00");

// An entered number; text that is no base-10 number counts as 0.
qlonglong enteredNumber(const QString& text)
{
    return text.toLongLong(nullptr, 10);
}

// The penalty a field holds: an amount its field takes, or nothing for no
// penalty.
bool readPenalty(const Field& penalty, double* amount)
{
    QString refused;
    if (!penalty.check(refused))
        return false;
    bool readable = true;
    const double read = penalty.value.isEmpty() ? 0.0 : Utillity::readTypedAmount(penalty.value, &readable);
    if (readable && amount)
        *amount = read;
    return readable;
}

} // namespace

EnspScheme::EnspScheme()
    : DefaultPaymentScheme(nullptr)
{
}

qlonglong EnspScheme::getEnergoHash(qlonglong account) const
{
    const qlonglong seed = provider().providerId.toLower() == QLatin1String("oesp") ? 73 : 63;
    // The last digit is spread over the odd and even values, the others are
    // folded in from the last but one towards the first.
    const qlonglong lastDigit = account % 10;
    qlonglong hash = seed + lastDigit / 2 + 5 * (lastDigit % 2);
    qlonglong rest = account / 10;
    if (rest <= 0)
        return hash;
    while (rest != 0) {
        hash = (23 * hash + rest % 10) % 100;
        rest /= 10;
    }
    return hash;
}

bool EnspScheme::start()
{
    if (isActive())
        return false;
    // A penalty belongs to the payment it was typed for.
    m_penalty = 0;
    setFieldValue(penaltyField, noPenalty);
    return DefaultPaymentScheme::start();
}

bool EnspScheme::fitsAccount(const QString& checkValue, const QString& account) const
{
    return enteredNumber(checkValue) == getEnergoHash(enteredNumber(account));
}

bool EnspScheme::payable() const
{
    if (!fieldList()->isValid())
        return false;
    const FieldList entered = fieldList()->fields();
    Field account;
    Field checkValue;
    if (entered.getFieldByName(accountField, account) && entered.getFieldByName(checkValueField, checkValue)
        && !fitsAccount(checkValue.value, account.value))
        return false;
    // The calculators charge no penalty the form does not show.
    Field penalty;
    if (entered.getFieldByName(penaltyField, penalty) && !readPenalty(penalty, nullptr))
        return false;
    return amountEditor()->toPay() != 0;
}

void EnspScheme::onPaymentListViewFieldChanged(const QString& name, const QString& value)
{
    Q_UNUSED(value)
    showCheckValueRefusal();
    updatePayButtons();
    AbstractPaymentFieldView* penalty = name == penaltyField ? fieldList()->getPaymentFieldViewByName(name) : nullptr;
    CommissionCalculatorView* amounts = amountEditor();
    if (!penalty || !amounts)
        return;
    if (!applyPenalty(penalty->paymentField())) {
        // Every figure but the one the operator typed hangs on the penalty:
        // none is shown until it reads as one.
        amounts->setWaitingFor(tr("Waits for \"%1\"").arg(penalty->caption()));
        return;
    }
    if (amounts->isWaiting()) {
        // The limits move; the amount the operator typed stays, and its
        // counterpart follows. Where he typed none, the figures come back
        // from the amount held, within the new limits.
        updateAmountEditor(amounts->amount(), false, false);
        amounts->setWaitingFor(QString());
        if (amounts->showsNothing())
            updateAmountEditor(amounts->amount(), true, true);
    } else {
        // An amount the operator is still typing stays as typed: only its
        // limits move, and its counterpart follows once it reads as an amount.
        const bool settled = amounts->hasAcceptableInput();
        updateAmountEditor(amounts->amount(), settled, settled);
    }
    // The to-pay value has moved with the penalty.
    updatePayButtons();
}

void EnspScheme::paymentWidgetCreated()
{
    // The new form starts from the provider's commission alone; the penalty
    // it shows, or else the one charged before, stays charged.
    Field shown;
    showCheckValueRefusal();
    if (!provider().fields.getFieldByName(penaltyField, shown) || !applyPenalty(shown))
        applyPenalty(m_penalty);
}

void EnspScheme::showCheckValueRefusal()
{
    PaymentFieldListView* fields = fieldList();
    AbstractPaymentFieldView* account = fields ? fields->getPaymentFieldViewByName(accountField) : nullptr;
    AbstractPaymentFieldView* checkValue = fields ? fields->getPaymentFieldViewByName(checkValueField) : nullptr;
    if (!account || !checkValue)
        return;
    // Only once both are typed as their fields want them; until then the
    // form asks for the field itself.
    const bool typed = !account->value().isEmpty() && !checkValue->value().isEmpty() && account->isValid()
                       && checkValue->isValid();
    const bool fits = !typed || fitsAccount(checkValue->value(), account->value());
    const QString refusal = fits ? QString()
                                 : tr("\"%1\" does not fit \"%2\": compare both with the bill")
                                       .arg(checkValue->caption(), account->caption());
    checkValue->setMarked(!fits, refusal);
    checkValue->setMessage(refusal, QString());
}

bool EnspScheme::applyPenalty(const Field& field)
{
    double penalty = 0;
    if (!readPenalty(field, &penalty))
        return false;
    applyPenalty(penalty);
    return true;
}

void EnspScheme::applyPenalty(double penalty)
{
    m_penalty = penalty;
    setCommission(penalty);
}
