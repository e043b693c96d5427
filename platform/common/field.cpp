#include <common/field.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString label(const Field &field)
{
    return field.caption.isEmpty() ? field.name : field.caption;
}

} // namespace

bool Field::check(QString &error) const
{
    error.clear();
    if (value.isEmpty()) {
        if (!required)
            return true;
        error = QCoreApplication::translate("Field", "Fill in the field \"%1\"").arg(label(*this));
        return false;
    }
    if (value.size() < minLength) {
        error = QCoreApplication::translate("Field", "The field \"%1\" needs at least %2 characters")
                    .arg(label(*this)).arg(minLength);
        return false;
    }
    if (maxLength > 0 && value.size() > maxLength) {
        error = QCoreApplication::translate("Field", "The field \"%1\" takes at most %2 characters")
                    .arg(label(*this)).arg(maxLength);
        return false;
    }
    if (type == QLatin1String("number")) {
        static const QRegularExpression number(QStringLiteral("^[0-9]+([.,][0-9]+)?$"));
        if (!number.match(value).hasMatch()) {
            error = QCoreApplication::translate("Field", "The field \"%1\" takes digits only").arg(label(*this));
            return false;
        }
    }
    if (type == QLatin1String("list") && !variants.isEmpty()) {
        bool listed = false;
        for (const Attribute &variant : variants)
            listed = listed || variant.value == value || variant.name == value;
        if (!listed) {
            error = QCoreApplication::translate("Field", "Choose a value of the field \"%1\" from the list").arg(label(*this));
            return false;
        }
    }
    if (!regexp.isEmpty()) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(regexp));
        if (!pattern.isValid() || !pattern.match(value).hasMatch()) {
            error = QCoreApplication::translate("Field", "The value of the field \"%1\" is not valid").arg(label(*this));
            return false;
        }
    }
    return true;
}

QString Field::getCurrentAttributeName() const
{
    for (const Attribute &variant : variants) {
        if (variant.value == value)
            return variant.name;
    }
    for (const Attribute &variant : variants) {
        if (variant.name == value)
            return variant.name;
    }
    return value;
}

QString Field::shownValue() const
{
    if (type != QLatin1String("list"))
        return value;
    for (const Attribute &variant : variants) {
        if (variant.value == value)
            return variant.value;
    }
    for (const Attribute &variant : variants) {
        if (variant.name == value && !variant.value.isEmpty())
            return variant.value;
    }
    return value;
}
