/*
 * Masks card numbers inside free text. A pattern finds runs of digits, length and check digit
 * decide whether a run is a card number, and the middle digits are then overwritten in a copy.
 */
#include "cardnumbermask.h"

#include <QRegularExpression>

namespace Log4Qt {

namespace {

const int shownHead = 6;
const int shownTail = 4;

// The Luhn check: from the right, every second digit is doubled, less 9 when above 9, and the sum
// must end in 0. For 4111111111111111 the doubled digits give 8 + 14 and the others 8, so 30
// passes.
bool passesCheckDigit(const QString &digits)
{
    int sum = 0;
    bool twice = false;
    for (int i = digits.size() - 1; i >= 0; --i) {
        int digit = digits.at(i).digitValue();
        if (twice) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        twice = !twice;
    }
    return sum % 10 == 0;
}

QString digitsOf(const QStringRef &run)
{
    QString digits;
    for (const QChar c : run) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

bool isCardNumber(const QString &digits)
{
    return digits.size() >= 13 && digits.size() <= 19 && passesCheckDigit(digits);
}

// The digits of text[from, to) but the first six and last four as "*".
void maskRun(QString &text, int from, int to)
{
    // Digits are counted first because separators may lie between them. "4111 1111 1111 1111" has
    // 16, so the 7th to 12th are masked: "4111 11** **** 1111".
    int total = 0;
    for (int i = from; i < to; ++i)
        total += text.at(i).isDigit() ? 1 : 0;
    int seen = 0;
    for (int i = from; i < to; ++i) {
        if (!text.at(i).isDigit())
            continue;
        if (seen >= shownHead && seen < total - shownTail)
            text[i] = QLatin1Char('*');
        ++seen;
    }
}

} // namespace

QString maskCardNumbers(const QString &text)
{
    // Digits with single separators between them, not touching other digits.
    static const QRegularExpression run(QStringLiteral("(?<![0-9])[0-9](?:[ -]?[0-9])+(?![0-9])"));
    static const QRegularExpression token(QStringLiteral("[0-9]+"));

    QString masked = text;
    QRegularExpressionMatchIterator runs = run.globalMatch(text);
    while (runs.hasNext()) {
        const QRegularExpressionMatch found = runs.next();
        // Fewer than 13 characters cannot hold the 13 digits a card number needs.
        if (found.capturedLength() < 13)
            continue;
        if (isCardNumber(digitsOf(found.capturedRef()))) {
            // Positions found in text also fit masked, because each digit is replaced by exactly
            // one character.
            maskRun(masked, found.capturedStart(), found.capturedEnd());
            continue;
        }
        // Two numbers side by side ("12 4111111111111111"): each one alone.
        QRegularExpressionMatchIterator tokens = token.globalMatch(found.captured());
        while (tokens.hasNext()) {
            const QRegularExpressionMatch part = tokens.next();
            // Token positions count from the start of the run, hence the added offset: in the
            // example above the card number starts at 3 within the run.
            if (isCardNumber(part.captured()))
                maskRun(masked, found.capturedStart() + part.capturedStart(),
                        found.capturedStart() + part.capturedEnd());
        }
    }
    return masked;
}

} // namespace Log4Qt
