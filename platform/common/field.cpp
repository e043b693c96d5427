/*
 * Checks what was entered for a payment field and turns it into text for people. The check stops
 * at the first rule broken, so the operator gets one message at a time, naming the field by its
 * caption or, without one, by its name. Money is measured on its plain form rather than as typed,
 * and a length limit is translated into the largest amount that fits it. The methods leave the
 * field itself unchanged.
 */
#include <common/field.h>

#include <common/typedamount.h>
#include <common/utillity.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// The plain form of an amount, "1234.50", takes three characters after its
// whole part.
const int centsLength = 3;

QString label(const Field &field)
{
    return field.caption.isEmpty() ? field.name : field.caption;
}

} // namespace

bool Field::check(QString &error) const
{
    error.clear();
    // An empty optional field passes at once, so the minimum length, list and pattern bind only a
    // value that was entered.
    if (value.isEmpty()) {
        if (!required)
            return true;
        error = QCoreApplication::translate("Field", "Fill in the field \"%1\"").arg(label(*this));
        return false;
    }
    bool amount = false;
    const QString checked = money ? Utillity::toPlainAmountText(Utillity::readTypedAmount(value, &amount)) : value;
    if (money && !amount) {
        error = QCoreApplication::translate("Field", "The field \"%1\" takes an amount").arg(label(*this));
        return false;
    }
    // Stands before the general length rule so that the operator reads a sum, not a count of
    // characters: with maxLength 7, "12345.00" has 8 characters and the message names 9999.99.
    if (money && largestAmount() > 0 && checked.size() > maxLength) {
        error = QCoreApplication::translate("Field", "The field \"%1\" takes at most %2")
                    .arg(label(*this), Utillity::toAmountText(largestAmount()));
        return false;
    }
    if (checked.size() < minLength) {
        error = QCoreApplication::translate("Field", "The field \"%1\" needs at least %2 characters")
                    .arg(label(*this)).arg(minLength);
        return false;
    }
    if (maxLength > 0 && checked.size() > maxLength) {
        error = QCoreApplication::translate("Field", "The field \"%1\" takes at most %2 characters")
                    .arg(label(*this)).arg(maxLength);
        return false;
    }
    // A number field holds a phone, an account, a code: digits only. An
    // amount is checked as one above.
    if (!money && type.compare(QLatin1String("number"), Qt::CaseInsensitive) == 0) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!digits.match(checked).hasMatch()) {
            error = QCoreApplication::translate("Field", "The field \"%1\" takes digits only").arg(label(*this));
            return false;
        }
    }
    // Either the entry's text or its key is accepted; a list field without entries takes any
    // value.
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
        // Anchored, the pattern must match the whole value: "[0-9]{4}" refuses "12345". A pattern
        // that does not compile refuses every value.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(regexp));
        if (!pattern.isValid() || !pattern.match(checked).hasMatch()) {
            error = QCoreApplication::translate("Field", "The value of the field \"%1\" is not valid").arg(label(*this));
            return false;
        }
    }
    return true;
}

double Field::largestAmount() const
{
    // A maxLength below 4 leaves no whole digit, so 0 is returned and check falls back to counting
    // characters.
    const int wholeDigits = maxLength - centsLength;
    if (!money || wholeDigits < 1 || wholeDigits > TypedAmount::maxWholeDigits)
        return 0;
    // For maxLength 7 there are 4 whole digits: six multiplications give 1000000, and one less is
    // 999999 cents, 9999.99.
    qint64 cents = 1;
    for (int digit = 0; digit < wholeDigits + 2; ++digit)
        cents *= 10;
    return Utillity::fromCents(cents - 1);
}

QString Field::getCurrentAttributeName() const
{
    // Texts are searched through the whole list before keys, so a match by text wins over an
    // earlier entry's key. With entries 2="A" and 7="2", the value "2" gives "7".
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
    if (money) {
        bool amount = false;
        const double read = Utillity::readTypedAmount(value, &amount);
        return amount ? Utillity::toAmountText(read) : value;
    }
    if (type != QLatin1String("list"))
        return value;
    for (const Attribute &variant : variants) {
        if (variant.value == value)
            return variant.value;
    }
    // An entry with an empty text is passed over, so the operator sees the key instead of a blank.
    for (const Attribute &variant : variants) {
        if (variant.name == value && !variant.value.isEmpty())
            return variant.value;
    }
    return value;
}
