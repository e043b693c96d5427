#include "storeddatetime.h"

#include <QVariant>

namespace {

const QString storedFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The number at text[from, from + length) when it is all digits, else -1.
int digitsAt(const QString &text, int from, int length)
{
    int number = 0;
    for (int i = from; i < from + length; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        number = number * 10 + (c.unicode() - '0');
    }
    return number;
}

} // namespace

QDateTime storedDateTime(const QVariant &value)
{
    // Read by hand: the handler reads a date for every due payment, and
    // QDateTime::fromString with a format looks the time zone up several
    // times for each. Anything of another shape goes the general way.
    const QString text = value.toString();
    if (text.size() == storedFormat.size() && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
        && text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':') && text.at(16) == QLatin1Char(':')) {
        const int year = digitsAt(text, 0, 4);
        const QDate date(year, digitsAt(text, 5, 2), digitsAt(text, 8, 2));
        const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
        if (year > 0 && date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    return QDateTime::fromString(text, storedFormat);
}
