#include "echoforms_p.h"

#include "characters_p.h"
#include "namewords_p.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace Log4Qt {

namespace {

// A longer value is no text a peer echoes (an image, a document).
const int longestEchoedValue = 255;
const int fewestLetters = 3;
const int fewestCharacters = 5;
// A word of several is looked for alone from this length on, or from the
// shorter one when it begins with a capital letter.
const int shortestWord = 4;
const int shortestNameWord = 3;
const int mostNameWords = 4;
const int phoneDigits = 10;
const int fewestRunDigits = 10;

bool isEchoable(const QString &key)
{
    if (key.isEmpty() || key.size() > longestEchoedValue)
        return false;
    if (key.size() >= fewestCharacters)
        return true;
    int letters = 0;
    for (const QChar c : key)
        letters += c.isLetter() ? 1 : 0;
    return letters >= fewestLetters;
}

bool isLettersOnly(const QString &key)
{
    for (const QChar c : key) {
        if (!c.isLetter())
            return false;
    }
    return !key.isEmpty();
}

void add(QVector<EchoKey> &keys, const QString &key, const QString &beside = QString())
{
    if (isEchoable(key))
        keys.append({key, beside});
}

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

// Digits and the signs a phone is written with: ten digits, or eleven of
// which the first is 7 or 8.
void addPhone(QVector<EchoKey> &keys, const QString &value)
{
    static const QRegularExpression phone(QStringLiteral("^\\s*\\+?[\\d\\s()-]+$"));
    if (!phone.match(value).hasMatch())
        return;
    QString digits = digitsOf(value);
    if (digits.size() == phoneDigits + 1 && (digits.at(0) == QLatin1Char('7') || digits.at(0) == QLatin1Char('8')))
        digits.remove(0, 1);
    if (digits.size() != phoneDigits)
        return;
    add(keys, digits);
    add(keys, QLatin1Char('7') + digits);
    add(keys, QLatin1Char('8') + digits);
}

// A series of four digits and a number of six, written apart or together:
// a field that names no document takes a passport as ten digits.
void addPassport(QVector<EchoKey> &keys, const QString &value)
{
    static const QRegularExpression passport(
        QStringLiteral("^\\s*(\\d{2}\\s?\\d{2})\\s*(?:(?:№|N|No\\.?)\\s*)?(\\d{3}\\s?\\d{3})\\s*$"));
    const QRegularExpressionMatch match = passport.match(value);
    if (match.hasMatch())
        add(keys, digitsOf(match.captured(2)), digitsOf(match.captured(1)));
}

void addDate(QVector<EchoKey> &keys, const QString &word)
{
    // "1980-02-01", "01.02.1980" or "1.2.1980", signs around it aside.
    static const QRegularExpression date(QStringLiteral(
        "^\\D*(?:(\\d{4})-(\\d{1,2})-(\\d{1,2})|(\\d{1,2})[./-](\\d{1,2})[./-](\\d{4}))\\D*$"));
    const QRegularExpressionMatch match = date.match(word);
    if (!match.hasMatch())
        return;
    const bool iso = match.capturedLength(1) > 0;
    const int year = match.captured(iso ? 1 : 6).toInt();
    const int month = match.captured(iso ? 2 : 5).toInt();
    const int day = match.captured(iso ? 3 : 4).toInt();
    if (!QDate(year, month, day).isValid())
        return;
    const auto twoDigits = [](int number) { return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')); };
    const QString yyyy = QString::number(year);
    const QStringList days{QString::number(day), twoDigits(day)};
    const QStringList months{QString::number(month), twoDigits(month)};
    // Day, month and year, or year, month and day, each part with its
    // leading zero or without: as keys "01021980", "1021980", "121980",
    // "19800201", "198021"; the year of two digits too: "010280", "10280",
    // "01280" (one without both zeros is too short to be told).
    const QString yy = twoDigits(year % 100);
    for (const QString &d : days) {
        for (const QString &m : months) {
            add(keys, d + m + yyyy);
            add(keys, yyyy + m + d);
            add(keys, d + m + yy);
        }
    }
    // The month in words: "1 февраля 1980".
    static const char *const monthWords[] = {"января", "февраля", "марта", "апреля", "мая", "июня", "июля",
                                             "августа", "сентября", "октября", "ноября", "декабря"};
    for (const QString &d : days)
        add(keys, d + QString::fromUtf8(monthWords[month - 1]) + yyyy);
}

// An e-mail's mailbox: "petr.semenov" of "petr.semenov@mail.ru".
void addMailbox(QVector<EchoKey> &keys, const QString &word)
{
    static const QRegularExpression email(QStringLiteral("^([^@]+)@[^@]+\\.[^@]+$"));
    const QRegularExpressionMatch match = email.match(word);
    if (match.hasMatch())
        add(keys, EchoForms::keyOf(match.captured(1)));
}

// A word of a name (its key) in its other forms: by its stems with the
// Russian case endings, and in Latin letters.
void addNameWord(QVector<EchoKey> &keys, const QString &key)
{
    for (const QString &stem : NameWords::stemsOf(key))
        keys.append({stem, QString(), true});
    add(keys, NameWords::latinOf(key));
}

bool isNumberWord(const QString &word)
{
    static const QRegularExpression number(QStringLiteral("^[+(]*\\d[\\d()./-]*$"));
    return number.match(word).hasMatch();
}

bool beginsWithCapital(const QString &word)
{
    const auto letter = std::find_if(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
    return letter != word.end() && letter->isUpper();
}

// "Иванов И.И." and "И.И. Иванов" for «Иванов Иван Иванович»: the keys of
// its words.
void addInitials(QVector<EchoKey> &keys, const QStringList &words)
{
    if (words.size() < 2 || words.size() > mostNameWords)
        return;
    for (int i = 0; i < words.size(); ++i) {
        QString initials;
        for (int j = 0; j < words.size(); ++j) {
            if (j != i)
                initials += words.at(j).at(0);
        }
        add(keys, words.at(i) + initials);
        add(keys, initials + words.at(i));
    }
}

// The keys of the parts of a double name ("Петров-Водкин"), each written
// with endings of its own («Петрову-Водкину»); none for a word of one part
// or of other signs than letters.
QStringList partsOf(const QString &word)
{
    const QStringList parts = word.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return {};
    QStringList keys;
    for (const QString &part : parts) {
        keys << EchoForms::keyOf(part);
        if (!isLettersOnly(keys.last()))
            return {};
    }
    return keys;
}

// A word of a name looked for alone, with its endings and in Latin
// letters. A name's words begin with capitals, and a short one is a name
// too.
void addNameWordAlone(QVector<EchoKey> &keys, const QString &key, bool capitals)
{
    if (key.size() < shortestWord && (key.size() != shortestNameWord || !capitals))
        return;
    add(keys, key);
    addNameWord(keys, key);
}

void addNames(QVector<EchoKey> &keys, const QStringList &words)
{
    QStringList letterWords;
    QStringList latinWords;
    QStringList parts;
    bool allCapitals = true;
    for (const QString &word : words) {
        const QString key = EchoForms::keyOf(word);
        if (isLettersOnly(key)) {
            letterWords << key;
            latinWords << NameWords::latinOf(key);
            parts << partsOf(word);
            allCapitals = allCapitals && beginsWithCapital(word);
        }
    }
    for (const QString &key : letterWords + parts)
        addNameWordAlone(keys, key, allCapitals);
    addInitials(keys, letterWords);
    if (!latinWords.contains(QString()))
        addInitials(keys, latinWords);
}

// Of a text in parts, as an address is written, each part to the end:
// "ул. Тверская, дом 7, кв. 12" and "дом 7, кв. 12" of «г. Москва, ул.
// Тверская, дом 7, кв. 12».
void addTails(QVector<EchoKey> &keys, const QString &value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    QString tail;
    for (int i = parts.size() - 1; i > 0; --i) {
        tail.prepend(EchoForms::keyOf(parts.at(i)));
        add(keys, tail);
    }
}

int letterWordCount(const QStringList &words)
{
    int count = 0;
    for (const QString &word : words)
        count += isLettersOnly(EchoForms::keyOf(word)) ? 1 : 0;
    return count;
}

} // namespace

QString EchoForms::keyOf(const QString &text)
{
    const Characters &characters = Characters::table();
    QString key;
    key.reserve(text.size());
    for (const QChar c : text) {
        if (characters.isWord(c.unicode()))
            key += QChar(ushort(characters.folded(c.unicode())));
    }
    return key;
}

QVector<EchoKey> EchoForms::of(const QString &value)
{
    QVector<EchoKey> keys;
    const QString whole = keyOf(value);
    add(keys, whole);
    add(keys, NameWords::latinOf(whole));
    addPhone(keys, value);
    addPassport(keys, value);
    addTails(keys, value);
    // Words are parted by anything but the signs inside names, e-mails and
    // numbers ("O'Brien", "Петров-Водкин", "ivan.petrov@mail.ru", "+7",
    // "01/02/1980").
    static const QRegularExpression between(QStringLiteral("[^\\p{L}\\p{N}./'’@_+-]+"));
    const QStringList words = value.split(between, Qt::SkipEmptyParts);
    for (const QString &word : words) {
        addDate(keys, word);
        addMailbox(keys, word);
    }
    if (words.size() < 2) {
        if (isLettersOnly(whole) && isEchoable(whole))
            addNameWord(keys, whole);
        for (const QString &part : partsOf(value))
            addNameWordAlone(keys, part, beginsWithCapital(value));
        return keys;
    }
    if (letterWordCount(words) * 2 > words.size())
        addNames(keys, words);
    // Numbers written among the words: a phone beside a name, a token
    // beside its units.
    for (int first = 0; first < words.size(); ++first) {
        int end = first;
        while (end < words.size() && isNumberWord(words.at(end)))
            ++end;
        const QStringList run = words.mid(first, end - first);
        if (run.size() < words.size() && digitsOf(run.join(QString())).size() >= fewestRunDigits)
            keys << of(run.join(QLatin1Char(' ')));
        first = end;
    }
    return keys;
}

} // namespace Log4Qt
