#include "enspscheme.h"

#include <forms/commissioncalculatorview.h>
#include <forms/paymentfieldlistview.h>

#include <QLocale>

#include <cmath>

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

} // namespace

EnspScheme::EnspScheme()
    : DefaultPaymentScheme(nullptr)
{
}

qlonglong EnspScheme::getEnergoHash(qlonglong account) const
{
    const qlonglong seed = m_provider.providerId.toLower() == QLatin1String("oesp") ? 73 : 63;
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
    if (m_active)
        return false;
    // A penalty belongs to the payment it was typed for.
    m_penalty = 0;
    m_provider.setFieldValue(penaltyField, noPenalty);
    return DefaultPaymentScheme::start();
}

bool EnspScheme::payable() const
{
    if (!fieldList()->isValid())
        return false;
    const FieldList entered = fieldList()->fields();
    Field account;
    Field checkValue;
    if (entered.getFieldByName(accountField, account) && entered.getFieldByName(checkValueField, checkValue)
        && enteredNumber(checkValue.value) != getEnergoHash(enteredNumber(account.value)))
        return false;
    return amountEditor()->toPay() != 0;
}

void EnspScheme::onPaymentListViewFieldChanged(const QString& name, const QString& value)
{
    updatePayButtons();
    if (name != penaltyField || !amountEditor() || !applyPenalty(value))
        return;
    updateAmountEditor(amountEditor()->amount(), true, true);
    // The to-pay value has moved with the penalty.
    updatePayButtons();
}

void EnspScheme::paymentWidgetCreated()
{
    // The new form starts from the provider's commission alone; the penalty
    // it shows, or else the one charged before, stays charged.
    if (!applyPenalty(m_provider.fields.fieldValue(penaltyField)))
        applyPenalty(m_penalty);
}

bool EnspScheme::applyPenalty(const QString& text)
{
    QString number = text;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double penalty = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(penalty))
        return false;
    applyPenalty(penalty);
    return true;
}

void EnspScheme::applyPenalty(double penalty)
{
    m_penalty = penalty;
    setCommission(penalty);
}
