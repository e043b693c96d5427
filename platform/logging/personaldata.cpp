#include "personaldata.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QVector>

namespace Log4Qt {

namespace {

const int keptValues = 1000;
// A longer value is no text a gateway echoes (an image, a document).
const int longestEchoedValue = 255;
const int fewestLetters = 3;
const int fewestCharacters = 5;
// Values are found by their first characters.
const int prefixLength = 3;

const int shownCardHead = 6;
const int shownCardTail = 4;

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

bool isCardNumber(const QString &digits)
{
    return digits.size() >= 13 && digits.size() <= 19 && passesCheckDigit(digits);
}

// The letters and digits of a text in one letter case: how a value is
// compared, whatever case, spaces and separators it is written with.
QString lettersAndDigits(const QString &text)
{
    QString key;
    key.reserve(text.size());
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            key += c.toCaseFolded();
    }
    return key;
}

quint64 prefixOf(const QChar *characters)
{
    quint64 prefix = 0;
    for (int i = 0; i < prefixLength; ++i)
        prefix = (prefix << 16) | characters[i].unicode();
    return prefix;
}

// A value worth looking for wherever it is echoed.
bool isEchoable(const QString &key)
{
    if (key.size() > longestEchoedValue)
        return false;
    if (key.size() >= fewestCharacters)
        return true;
    int letters = 0;
    for (const QChar c : key)
        letters += c.isLetter() ? 1 : 0;
    return letters >= fewestLetters;
}

// Stands for the characters of the program's own words: neither a letter
// nor a digit, and in no value.
const QChar ownWord(0);

void markOwn(QString &text, const QRegularExpression &expression, int group)
{
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch found = matches.next();
        for (int i = found.capturedStart(group); i < found.capturedEnd(group); ++i)
            text[i] = ownWord;
    }
}

// The text with the program's own words turned into ownWord, at the same
// places: GUIDs, and the names a markup gives its parts (the names of its
// elements and attributes, and the names, types and titles its attributes
// give).
QString withoutOwnWords(const QString &text)
{
    static const QRegularExpression guid(
        QStringLiteral("(?<![0-9A-Za-z])[0-9A-Fa-f]{8}(?:-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}(?![0-9A-Za-z])"));
    static const QRegularExpression elementName(QStringLiteral("</?([A-Za-z_][\\w.:-]*)"));
    static const QRegularExpression attributeName(QStringLiteral("\\s([A-Za-z_][\\w.:-]*)\\s*=\\s*[\"']"));
    static const QRegularExpression descriptor(
        QStringLiteral("\\s(?:name|type|title)\\s*=\\s*([\"'])((?:(?!\\1).)*)\\1"),
        QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    markOwn(result, guid, 0);
    markOwn(result, descriptor, 2);
    markOwn(result, elementName, 1);
    markOwn(result, attributeName, 1);
    return result;
}

// The letters and digits of text[from, to] (both included) become "*".
void hideSpan(QString &text, int from, int to)
{
    for (int i = from; i <= to; ++i) {
        if (text.at(i).isLetterOrNumber())
            text[i] = QLatin1Char('*');
    }
}

// The digits of text[from, to) but the first six and last four become "*".
void hideCardDigits(QString &text, int from, int to)
{
    int total = 0;
    for (int i = from; i < to; ++i)
        total += text.at(i).isDigit() ? 1 : 0;
    int seen = 0;
    for (int i = from; i < to; ++i) {
        if (!text.at(i).isDigit())
            continue;
        if (seen >= shownCardHead && seen < total - shownCardTail)
            text[i] = QLatin1Char('*');
        ++seen;
    }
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

void hideCardNumbers(const QString &plain, QString &masked)
{
    // Digits with single separators between them, not touching other digits.
    static const QRegularExpression run(QStringLiteral("(?<![0-9])[0-9](?:[ -]?[0-9])+(?![0-9])"));
    static const QRegularExpression token(QStringLiteral("[0-9]+"));

    QRegularExpressionMatchIterator runs = run.globalMatch(plain);
    while (runs.hasNext()) {
        const QRegularExpressionMatch found = runs.next();
        if (found.capturedLength() < 13)
            continue;
        if (isCardNumber(digitsOf(found.capturedRef()))) {
            hideCardDigits(masked, found.capturedStart(), found.capturedEnd());
            continue;
        }
        // Two numbers side by side ("12 4111111111111111"): each one alone.
        QRegularExpressionMatchIterator tokens = token.globalMatch(found.captured());
        while (tokens.hasNext()) {
            const QRegularExpressionMatch part = tokens.next();
            if (isCardNumber(part.captured()))
                hideCardDigits(masked, found.capturedStart() + part.capturedStart(),
                               found.capturedStart() + part.capturedEnd());
        }
    }
}

bool isDigitAt(const QString &text, int index)
{
    return index >= 0 && index < text.size() && text.at(index).isDigit();
}

class RememberedValues
{
public:
    void add(const QString &value)
    {
        const QString key = lettersAndDigits(value);
        if (!isEchoable(key))
            return;
        QMutexLocker locker(&m_mutex);
        if (m_order.removeOne(key)) {
            m_order.append(key);
            return;
        }
        m_order.append(key);
        m_byPrefix[prefixOf(key.constData())].append(key);
        if (m_order.size() > keptValues) {
            const QString oldest = m_order.takeFirst();
            const quint64 prefix = prefixOf(oldest.constData());
            QVector<QString> &sharing = m_byPrefix[prefix];
            sharing.removeOne(oldest);
            if (sharing.isEmpty())
                m_byPrefix.remove(prefix);
        }
    }

    // Every echo of a remembered value in `plain` hidden in `masked`.
    void hide(const QString &plain, QString &masked)
    {
        QMutexLocker locker(&m_mutex);
        if (m_order.isEmpty())
            return;
        // The compared characters, and where each stands in the text. The
        // program's own words stay in as one ownWord each, so that no value
        // is read across them.
        QString compared;
        QVector<int> at;
        compared.reserve(plain.size());
        at.reserve(plain.size());
        for (int i = 0; i < plain.size(); ++i) {
            const QChar c = plain.at(i);
            if (c.isLetterOrNumber() || (c == ownWord && !compared.endsWith(ownWord))) {
                compared += c.toCaseFolded();
                at.append(i);
            }
        }
        for (int start = 0; start + prefixLength <= compared.size(); ++start) {
            const auto sharing = m_byPrefix.constFind(prefixOf(compared.constData() + start));
            if (sharing == m_byPrefix.constEnd())
                continue;
            for (const QString &key : *sharing) {
                if (compared.midRef(start, key.size()) != key)
                    continue;
                const int first = at.at(start);
                const int last = at.at(start + key.size() - 1);
                // A number inside a longer number is another number.
                if ((key.front().isDigit() && isDigitAt(plain, first - 1))
                    || (key.back().isDigit() && isDigitAt(plain, last + 1)))
                    continue;
                hideSpan(masked, first, last);
            }
        }
    }

private:
    QMutex m_mutex;
    QStringList m_order;  // oldest first
    QHash<quint64, QVector<QString>> m_byPrefix;
};

RememberedValues &remembered()
{
    // Never destroyed: loggers write until the process ends.
    static RememberedValues *values = new RememberedValues;
    return *values;
}

} // namespace

void PersonalData::remember(const QString &value)
{
    remembered().add(value);
}

void PersonalData::remember(const QStringList &values)
{
    for (const QString &value : values)
        remember(value);
}

QString PersonalData::mask(const QString &text)
{
    const QString plain = withoutOwnWords(text);
    QString masked = text;
    hideCardNumbers(plain, masked);
    remembered().hide(plain, masked);
    return masked;
}

} // namespace Log4Qt
