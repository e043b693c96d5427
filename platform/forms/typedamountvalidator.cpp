#include "typedamountvalidator.h"

#include <common/utillity.h>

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
    if (input.trimmed().isEmpty())
        return QValidator::Intermediate;
    bool number = false;
    const double typed = Utillity::readTypedAmount(input, &number);
    if (amount)
        *amount = typed;
    return number ? QValidator::Acceptable : QValidator::Invalid;
}
