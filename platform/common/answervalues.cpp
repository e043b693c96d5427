#include <common/answervalues.h>

#include <common/answernames.h>

#include <logging/personaldata.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>

namespace {

using CustomerValues::Found;

// Reads a well-formed JSON text once, taking the customer's values with
// their places.
class JsonValues
{
public:
    JsonValues(const QString &text, Found *found)
        : m_text(text)
        , m_found(found)
    {
    }

    // The value at the place read, given under the name; a customer's
    // unless the answer's own.
    void readValue(const QString &name);

private:
    void readObject();
    void readArray(const QString &name);
    // The string at the place read, as meant (its escapes read); where its
    // text is written in `start` and `length`.
    QString readString(int *start, int *length);
    void skipBlanks();
    void take(int start, int length, const QString &meant, const QString &name);

    const QString &m_text;
    Found *m_found;
    int m_at = 0;
    // The names of the members the place read stands in, the innermost last.
    QStringList m_within;
};

void JsonValues::readValue(const QString &name)
{
    skipBlanks();
    if (m_at >= m_text.size())
        return;
    const QChar c = m_text.at(m_at);
    if (c == QLatin1Char('{')) {
        m_within << name;
        readObject();
        m_within.removeLast();
    } else if (c == QLatin1Char('[')) {
        readArray(name);
    } else if (c == QLatin1Char('"')) {
        int start = 0;
        int length = 0;
        const QString meant = readString(&start, &length);
        take(start, length, meant, name);
    } else {
        // A number, true, false or null.
        const int start = m_at;
        while (m_at < m_text.size() && !m_text.at(m_at).isSpace() && m_text.at(m_at) != QLatin1Char(',')
               && m_text.at(m_at) != QLatin1Char('}') && m_text.at(m_at) != QLatin1Char(']'))
            ++m_at;
        const QString word = m_text.mid(start, m_at - start);
        if (word.at(0).isDigit() || word.at(0) == QLatin1Char('-'))
            take(start, word.size(), word, name);
    }
}

void JsonValues::readObject()
{
    ++m_at;
    for (;;) {
        skipBlanks();
        if (m_at >= m_text.size() || m_text.at(m_at) == QLatin1Char('}')) {
            ++m_at;
            return;
        }
        if (m_text.at(m_at) == QLatin1Char(',')) {
            ++m_at;
            continue;
        }
        int start = 0;
        int length = 0;
        const QString name = readString(&start, &length);
        skipBlanks();
        ++m_at;  // the colon
        readValue(name);
    }
}

void JsonValues::readArray(const QString &name)
{
    ++m_at;
    for (;;) {
        skipBlanks();
        if (m_at >= m_text.size() || m_text.at(m_at) == QLatin1Char(']')) {
            ++m_at;
            return;
        }
        if (m_text.at(m_at) == QLatin1Char(','))
            ++m_at;
        else
            readValue(name);
    }
}

QString JsonValues::readString(int *start, int *length)
{
    ++m_at;
    *start = m_at;
    QString meant;
    while (m_at < m_text.size() && m_text.at(m_at) != QLatin1Char('"')) {
        const QChar c = m_text.at(m_at);
        if (c != QLatin1Char('\\') || m_at + 1 >= m_text.size()) {
            meant += c;
            ++m_at;
            continue;
        }
        const char escaped = m_text.at(m_at + 1).toLatin1();
        if (escaped == 'u') {
            meant += QChar(m_text.mid(m_at + 2, 4).toUShort(nullptr, 16));
            m_at += 6;
            continue;
        }
        switch (escaped) {
        case 'n': meant += QLatin1Char('\n'); break;
        case 't': meant += QLatin1Char('\t'); break;
        case 'r': meant += QLatin1Char('\r'); break;
        case 'b': meant += QLatin1Char('\b'); break;
        case 'f': meant += QLatin1Char('\f'); break;
        default: meant += m_text.at(m_at + 1); break;
        }
        m_at += 2;
    }
    *length = m_at - *start;
    ++m_at;
    return meant;
}

void JsonValues::skipBlanks()
{
    while (m_at < m_text.size() && m_text.at(m_at).isSpace())
        ++m_at;
}

void JsonValues::take(int start, int length, const QString &meant, const QString &name)
{
    if (length == 0 || AnswerValues::isOwn(name, meant, m_within.isEmpty() ? QString() : m_within.last()))
        return;
    m_found->values.append({start, length});
    m_found->meant << meant;
}

// A sentence of words: one of them, signs around it aside, of two small
// letters or more and no abbreviation ("ул." of an address).
bool isFreeText(const QString &value)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression smallWord(
        QStringLiteral("^[^\\p{L}\\p{N}]*\\p{Ll}\\p{L}+(?:-\\p{L}+)*(?:[^\\p{L}\\p{N}.][^\\p{L}\\p{N}]*)?$"));
    const QStringList words = value.split(blanks, Qt::SkipEmptyParts);
    return words.size() > 1
           && std::any_of(words.begin(), words.end(),
                          [](const QString &word) { return smallWord.match(word).hasMatch(); });
}

// A quantity with its fraction: "112.4", "1.48".
bool isQuantity(const QString &value)
{
    static const QRegularExpression quantity(QStringLiteral("^\\s*[-+]?\\d+[.,]\\d+\\s*$"));
    return quantity.match(value).hasMatch();
}

// A code in Latin letters of one case, its words joined by "_": "error",
// "NOT_FOUND", "ARR".
bool isCode(const QString &value)
{
    static const QRegularExpression code(QStringLiteral("^(?:[A-Z]+(?:_[A-Z]+)*|[a-z]+(?:_[a-z]+)*)$"));
    return code.match(value.trimmed()).hasMatch();
}

// A value of one word: "811205", "TR-20240314-004512", "Eskom".
bool isOneWord(const QString &value)
{
    const QString word = value.trimmed();
    return !word.isEmpty() && std::none_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

namespace AnswerValues {

bool isOwn(const QString &name, const QString &value, const QString &within)
{
    switch (AnswerNames::whatHolds(name, within)) {
    case AnswerNames::Holds::Result:
        return true;
    case AnswerNames::Holds::PersonsValue:
        return false;
    case AnswerNames::Holds::Nothing:
        break;
    }
    return isFreeText(value) || isQuantity(value) || isCode(value) || Log4Qt::PersonalData::isOwn(value)
           || (AnswerNames::givesOwnCodes(name) && isOneWord(value));
}

bool readJson(const QString &text, Found *found, const QString &name)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *found = Found();
    JsonValues(text, found).readValue(name);
    return true;
}

QStringList customersValues(const QString &name, const QString &value)
{
    Found members;
    if (readJson(value, &members, name))
        return members.meant;
    return isOwn(name, value) || value.isEmpty() ? QStringList() : QStringList{value};
}

} // namespace AnswerValues
