/*
 * Reads typed money in one pass that classifies characters and finds the decimal mark, then checks
 * the cents, the grouping and the length in that order. The first fault met ends the reading and
 * is returned with amount 0. Only a text that passes everything is converted, by way of whole
 * cents.
 */
#include <common/typedamount.h>

namespace {

// ASCII digits only; QChar::isDigit() would also accept the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDecimalMark(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('.');
}

bool isSign(QChar c)
{
    // U+2212 is the typographic minus, which pasted text may carry.
    return c == QLatin1Char('-') || c == QLatin1Char('+') || c == QChar(0x2212);
}

// Whether the whole part's spaces each stand between groups of three digits
// (the first group may be shorter); its digits are returned in digits.
bool readGroups(const QString &whole, QString &digits)
{
    int groupLength = 0;
    bool grouped = false;
    for (const QChar c : whole) {
        if (isDigit(c)) {
            digits += c;
            ++groupLength;
            if (grouped && groupLength > 3)
                return false;
            continue;
        }
        // A space after nothing, after another space, or after a first group
        // longer than three digits or a later one shorter.
        if (groupLength == 0 || groupLength > 3 || (grouped && groupLength != 3))
            return false;
        grouped = true;
        groupLength = 0;
    }
    // The last group has no space after it, so it is checked here: "1 000" ends with three digits
    // and passes, "12 3" ends with one and fails. Without spaces any length passes.
    return !grouped || groupLength == 3;
}

} // namespace

TypedAmount::TypedAmount(Fault fault, double amount)
    : m_fault(fault)
    , m_amount(amount)
{
}

bool TypedAmount::isGroupSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00a0) || c == QChar(0x202f);
}

double TypedAmount::largest()
{
    qint64 cents = 1;
    for (int digit = 0; digit < maxWholeDigits + 2; ++digit)
        cents *= 10;
    // With 13 whole digits and 2 for cents, cents reaches 10^15, and one less gives
    // 9999999999999.99.
    return double(cents - 1) / 100.0;
}

TypedAmount TypedAmount::read(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return TypedAmount(Empty, 0);
    if (isSign(typed.front()))
        return TypedAmount(Sign, 0);

    int markAt = -1;
    for (int i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (isDigit(c) || isGroupSpace(c))
            continue;
        if (isDecimalMark(c)) {
            if (markAt >= 0)
                return TypedAmount(SecondMark, 0);
            markAt = i;
            continue;
        }
        return TypedAmount(c.isSpace() ? Spacing : Character, 0);
    }

    const QString whole = markAt < 0 ? typed : typed.left(markAt);
    const QString cents = markAt < 0 ? QString() : typed.mid(markAt + 1);
    if (whole.isEmpty())
        return TypedAmount(NoWholePart, 0);
    // The first pass lets group spaces through anywhere, so those after the mark are refused here:
    // "12,3 4" is Spacing.
    for (const QChar c : cents) {
        if (!isDigit(c))
            return TypedAmount(Spacing, 0);
    }
    if (cents.size() > 2)
        return TypedAmount(Cents, 0);
    QString digits;
    if (!readGroups(whole, digits))
        return TypedAmount(Spacing, 0);
    if (digits.size() > maxWholeDigits)
        return TypedAmount(TooLong, 0);
    // Padding makes a single digit tens of cents: "12,3" gives 1200 + 30 = 1230, so 12.30, and
    // "12," pads to "00". At most 15 digits result, which fit a qint64.
    const qint64 amountInCents = digits.toLongLong() * 100 + cents.leftJustified(2, QLatin1Char('0')).toLongLong();
    return TypedAmount(NoFault, double(amountInCents) / 100.0);
}
