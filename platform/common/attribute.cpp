/*
 * Decides from the trimmed name alone whether an attribute is shown, and printing follows the same
 * answer.
 */
#include <common/attribute.h>

Attribute::Attribute(const QString &name, const QString &value)
    : name(name)
    , value(value)
{
}

QString Attribute::displayName() const
{
    return name.trimmed();
}

bool Attribute::needShow() const
{
    // Trimmed first, so " _x" is hidden like "_x".
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('_'));
}

bool Attribute::needPrint() const
{
    return needShow();
}
