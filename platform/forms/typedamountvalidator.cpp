/*
 * Puts the verdict of TypedAmount::read() into the terms of a line editor: validate() and read()
 * turn it into a validator state, and refusal() turns its fault into a sentence for the operator.
 * The text and the cursor position are left untouched, and no result is stored between calls.
 */
#include "typedamountvalidator.h"

#include <common/typedamount.h>

TypedAmountValidator::TypedAmountValidator(QObject* parent)
    : QValidator(parent)
{
}

TypedAmountValidator::~TypedAmountValidator() = default;

QValidator::State TypedAmountValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos)
    return read(input);
}

QValidator::State TypedAmountValidator::read(const QString& input, double* amount)
{
    const TypedAmount typed = TypedAmount::read(input);
    // The caller's variable keeps its old value when the text is no amount, so the returned state
    // must be checked first.
    if (amount && typed.isAmount())
        *amount = typed.amount();
    return typed.isAmount() ? QValidator::Acceptable : QValidator::Intermediate;
}

QString TypedAmountValidator::refusal(const QString& input)
{
    QString reason;
    // There is no default branch: a fault added to TypedAmount without a case here would leave the
    // reason empty and show only the example.
    switch (TypedAmount::read(input).fault()) {
    case TypedAmount::NoFault:
    case TypedAmount::Empty:
        return QString();
    case TypedAmount::Sign:
        reason = tr("An amount is written without a sign.");
        break;
    case TypedAmount::Character:
        reason = tr("An amount holds only digits, a comma or a point before the kopecks and spaces between "
                    "thousands.");
        break;
    case TypedAmount::SecondMark:
        reason = tr("A comma or a point comes once, before the kopecks; thousands are parted by spaces.");
        break;
    case TypedAmount::Cents:
        reason = tr("At most two digits come after the comma or the point.");
        break;
    case TypedAmount::Spacing:
        reason = tr("A space only parts groups of three digits.");
        break;
    case TypedAmount::NoWholePart:
        reason = tr("Digits come before the comma or the point.");
        break;
    case TypedAmount::TooLong:
        reason = tr("The amount has too many digits.");
        break;
    }
    // The no-break space keeps the example whole on its line.
    return tr("%1 For example: %2").arg(reason, QStringLiteral("1\u00a0000,50"));
}
