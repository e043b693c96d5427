/*
 * Turns amount texts into whole kopecks with character checks and integer arithmetic, so no
 * rounding of a double enters the reading. The single-text read goes through the list one, which
 * first keeps a shortened copy of each text and sets the amount only when all of them agree. That
 * order lets cameAs quote the texts of a failed read as well.
 */
#include <common/gatewayamount.h>

#include <common/typedamount.h>
#include <common/utillity.h>

#include <QCoreApplication>

namespace {

// What a message shows of one text at most.
const int shownLength = 40;

// An empty text passes, so readCents tests for emptiness itself.
bool isDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int significantDigits(const QString &digits)
{
    int leadingZeros = 0;
    // Stops before the last digit, so "000" still counts as one digit.
    while (leadingZeros < digits.size() - 1 && digits.at(leadingZeros) == QLatin1Char('0'))
        ++leadingZeros;
    return digits.size() - leadingZeros;
}

bool readCents(const QString &text, qint64 &cents)
{
    const QString plain = text.trimmed();
    const int point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    if (whole.isEmpty() || !isDigits(whole) || significantDigits(whole) > TypedAmount::maxWholeDigits)
        return false;
    if (point >= 0 && (fraction.isEmpty() || fraction.size() > 2 || !isDigits(fraction)))
        return false;
    // Padding on the right turns "5" into 50 kopecks: "1500.5" gives 1500 * 100 + 50 = 150050.
    cents = whole.toLongLong() * 100 + fraction.leftJustified(2, QLatin1Char('0')).toLongLong();
    return true;
}

QString shown(const QString &text)
{
    const QString plain = text.trimmed();
    return plain.size() > shownLength ? plain.left(shownLength) + QChar(0x2026) : plain;
}

} // namespace

GatewayAmount GatewayAmount::read(const QString &text)
{
    return read(QStringList{text});
}

GatewayAmount GatewayAmount::read(const QStringList &texts)
{
    GatewayAmount amount;
    for (const QString &text : texts)
        amount.m_texts << shown(text);
    qint64 agreed = 0;
    for (int i = 0; i < texts.size(); ++i) {
        qint64 cents = 0;
        // The first text has nothing to agree with yet. Kopecks are compared, not spellings, so
        // "1500.5" and "1500.50" agree; returning here leaves the amount unread.
        if (!readCents(texts.at(i), cents) || (i > 0 && cents != agreed))
            return amount;
        agreed = cents;
    }
    // An empty list never enters the loop and must not pass for an amount of 0.
    amount.m_read = !texts.isEmpty();
    amount.m_cents = amount.m_read ? agreed : 0;
    return amount;
}

GatewayAmount GatewayAmount::ofCents(qint64 cents)
{
    GatewayAmount amount;
    amount.m_read = true;
    amount.m_cents = cents;
    return amount;
}

double GatewayAmount::value() const
{
    return Utillity::fromCents(m_cents);
}

QString GatewayAmount::cameAs() const
{
    QStringList quoted;
    for (const QString &text : m_texts)
        quoted << QCoreApplication::translate("GatewayAmount", "\"%1\"", "a text of the gateway's answer as it came")
                      .arg(text);
    return quoted.join(QStringLiteral(", "));
}
