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
    if (input.trimmed().isEmpty())
        return QValidator::Intermediate;
    bool number = false;
    Utillity::readTypedAmount(input, &number);
    return number ? QValidator::Acceptable : QValidator::Invalid;
}
