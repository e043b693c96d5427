#include "textechoes_p.h"

#include "rememberedvalues_p.h"

#include <QRegularExpression>

namespace Log4Qt {

namespace {

// A longer value is no text a peer echoes (an image, a document).
const int longestEchoedValue = 255;
const int fewestLetters = 3;
const int fewestCharacters = 5;
// A shorter key is found only as a word of its own: "Ann" is not in
// "channel".
const int shortestInsideWord = 6;
// A word of several is looked for alone from this length on.
const int shortestWord = 4;
const int mostNameWords = 4;

const int shortestCard = 13;
const int longestCard = 19;
const int shownCardHead = 6;
const int shownCardTail = 4;

// Stands in the compared characters for a run of the program's own words.
const uint ownWord = 0;

// What the search asks of a character, for the Basic Multilingual Plane
// at once: whether it is a letter or digit, and its case-folded form.
class CharacterTable
{
public:
    CharacterTable()
        : m_wordCharacter(65536)
        , m_folded(65536)
    {
        for (uint c = 0; c < 65536; ++c) {
            m_wordCharacter[c] = QChar::isLetterOrNumber(c) ? 1 : 0;
            m_folded[c] = static_cast<ushort>(QChar::toCaseFolded(c));
        }
    }

    bool isWordCharacter(uint c) const { return c < 65536 ? m_wordCharacter[c] != 0 : QChar::isLetterOrNumber(c); }
    uint folded(uint c) const { return c < 65536 ? m_folded[c] : QChar::toCaseFolded(c); }

private:
    std::vector<uchar> m_wordCharacter;
    std::vector<ushort> m_folded;
};

const CharacterTable &characters()
{
    static const CharacterTable table;
    return table;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDigitCharacter(uint c)
{
    return c < 65536 ? QChar(ushort(c)).isDigit() : QChar::isDigit(c);
}

bool isIdentifierStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || c == QLatin1Char('_');
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(':')
           || c == QLatin1Char('-');
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The number of `count` hex digits at the place; -1 when they are not.
int hexNumber(const QString &text, int from, int count)
{
    if (from + count > text.size())
        return -1;
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const int digit = hexValue(text.at(i));
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The length of an XML entity at text[from] ('&'), its character in
// `character`; 0 when none stands there.
int entityAt(const QString &text, int from, uint *character)
{
    static const struct
    {
        const char *name;
        char character;
    } named[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    const int size = text.size();
    if (from + 1 < size && text.at(from + 1) == QLatin1Char('#')) {
        const bool hex = from + 2 < size && (text.at(from + 2) == QLatin1Char('x') || text.at(from + 2) == QLatin1Char('X'));
        int i = from + (hex ? 3 : 2);
        uint value = 0;
        const int digitsStart = i;
        while (i < size && i - digitsStart < 8) {
            const int digit = hex ? hexValue(text.at(i)) : (isAsciiDigit(text.at(i)) ? text.at(i).unicode() - '0' : -1);
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + digit;
            ++i;
        }
        if (i == digitsStart || i >= size || text.at(i) != QLatin1Char(';') || value > 0x10FFFF)
            return 0;
        *character = value;
        return i + 1 - from;
    }
    for (const auto &entity : named) {
        const QLatin1String name(entity.name);
        if (QStringRef(&text, from + 1, qMin(name.size(), size - from - 1)) == name) {
            *character = uint(entity.character);
            return name.size() + 1;
        }
    }
    return 0;
}

// The length of a percent-encoded character at text[from] ('%'), UTF-8 or
// ASCII, its character in `character`; 0 when none stands there.
int percentAt(const QString &text, int from, uint *character)
{
    const int lead = hexNumber(text, from + 1, 2);
    if (lead < 0)
        return 0;
    int count = 0;
    uint value = 0;
    if (lead < 0x80) {
        *character = uint(lead);
        return 3;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < count; ++i) {
        const int at = from + 3 * i;
        if (at >= text.size() || text.at(at) != QLatin1Char('%'))
            return 0;
        const int next = hexNumber(text, at + 1, 2);
        if (next < 0x80 || next > 0xBF)
            return 0;
        value = (value << 6) | uint(next & 0x3F);
    }
    *character = value;
    return 3 * count;
}

// Whether the digits of text[from, to) pass the card check digit.
bool passesCheckDigit(const QChar *text, int from, int to)
{
    int sum = 0;
    bool twice = false;
    for (int i = to - 1; i >= from; --i) {
        if (!isAsciiDigit(text[i]))
            continue;
        int digit = text[i].unicode() - '0';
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

// A value worth looking for wherever it is echoed.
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

} // namespace

TextEchoes::TextEchoes(const QString &text)
    : m_text(text)
    , m_masked(text)
    , m_own(static_cast<std::size_t>(text.size()), 0)
{
    markOwnWords();
}

QString TextEchoes::keyOf(const QString &text)
{
    QString key;
    key.reserve(text.size());
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            key += c.toCaseFolded();
    }
    return key;
}

QStringList TextEchoes::echoKeys(const QString &value)
{
    QStringList keys;
    const QString whole = keyOf(value);
    if (isEchoable(whole))
        keys << whole;
    static const QRegularExpression blanks(QStringLiteral("[\\s,;]+"));
    const QStringList words = value.split(blanks, Qt::SkipEmptyParts);
    if (words.size() < 2)
        return keys;
    // The words of letters: a name, beside a date or a number perhaps.
    QStringList wordKeys;
    for (const QString &word : words) {
        const QString key = keyOf(word);
        if (!isLettersOnly(key))
            continue;
        wordKeys << key;
        if (key.size() >= shortestWord && key.size() <= longestEchoedValue)
            keys << key;
    }
    if (wordKeys.size() < 2 || wordKeys.size() > mostNameWords)
        return keys;
    // "Иванов И.И." and "И.И. Иванов" for «Иванов Иван Иванович».
    for (int i = 0; i < wordKeys.size(); ++i) {
        QString initials;
        for (int j = 0; j < wordKeys.size(); ++j) {
            if (j != i)
                initials += wordKeys.at(j).at(0);
        }
        for (const QString &key : {wordKeys.at(i) + initials, initials + wordKeys.at(i)}) {
            if (isEchoable(key))
                keys << key;
        }
    }
    return keys;
}

int TextEchoes::cardRunLength(const QString &text, int from)
{
    int i = from;
    while (i < text.size()) {
        if (isAsciiDigit(text.at(i))) {
            ++i;
        } else if (i > from && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('-'))
                   && i + 1 < text.size() && isAsciiDigit(text.at(i + 1))) {
            ++i;
        } else {
            break;
        }
    }
    return i - from;
}

QString TextEchoes::digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits += c;
    }
    return digits;
}

bool TextEchoes::isCardNumber(const QString &digits)
{
    return digits.size() >= shortestCard && digits.size() <= longestCard
           && passesCheckDigit(digits.constData(), 0, digits.size());
}

void TextEchoes::markOwnWords()
{
    const int size = m_text.size();
    const QChar *text = m_text.constData();
    const CharacterTable &table = characters();
    bool afterWord = false;
    for (int i = 0; i < size; ++i) {
        const ushort c = text[i].unicode();
        switch (c) {
        case '<':
            markElementName(i);
            break;
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            markAttribute(i);
            break;
        case '"':
            markMemberName(i);
            break;
        case '&':
        case '%':
        case '\\':
            m_mayEscape = true;
            break;
        default:
            if (!afterWord && hexValue(QChar(c)) >= 0)
                markGuid(i);
            if (QChar::isSurrogate(c))
                m_mayEscape = true;
            break;
        }
        afterWord = table.isWordCharacter(c);
    }
}

void TextEchoes::markGuid(int from)
{
    const int length = 36;
    if (from + length > m_text.size())
        return;
    for (int i = 0; i < length; ++i) {
        const QChar c = m_text.at(from + i);
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != QLatin1Char('-') : hexValue(c) < 0)
            return;
    }
    if (from + length < m_text.size() && m_text.at(from + length).isLetterOrNumber())
        return;
    std::fill(m_own.begin() + from, m_own.begin() + from + length, 1);
}

void TextEchoes::markElementName(int from)
{
    int i = from + 1;
    if (i < m_text.size() && m_text.at(i) == QLatin1Char('/'))
        ++i;
    if (i >= m_text.size() || !isIdentifierStart(m_text.at(i)))
        return;
    const int nameStart = i;
    while (i < m_text.size() && isIdentifierPart(m_text.at(i)))
        ++i;
    // A tag's name ends the tag or comes before its attributes: what goes
    // on otherwise ("<ivan.petrov@mail.ru>") is a text in angle brackets.
    if (i < m_text.size() && !m_text.at(i).isSpace() && m_text.at(i) != QLatin1Char('>')
        && m_text.at(i) != QLatin1Char('/'))
        return;
    std::fill(m_own.begin() + nameStart, m_own.begin() + i, 1);
}

void TextEchoes::markAttribute(int from)
{
    const int size = m_text.size();
    const int nameStart = from + 1;
    if (nameStart >= size || !isIdentifierStart(m_text.at(nameStart)))
        return;
    int i = nameStart;
    while (i < size && isIdentifierPart(m_text.at(i)))
        ++i;
    const int nameEnd = i;
    while (i < size && m_text.at(i).isSpace())
        ++i;
    if (i >= size || m_text.at(i) != QLatin1Char('='))
        return;
    ++i;
    while (i < size && m_text.at(i).isSpace())
        ++i;
    if (i >= size || (m_text.at(i) != QLatin1Char('"') && m_text.at(i) != QLatin1Char('\'')))
        return;
    std::fill(m_own.begin() + nameStart, m_own.begin() + nameEnd, 1);
    // The names, types and titles a markup gives say what a value is.
    const QStringRef name(&m_text, nameStart, nameEnd - nameStart);
    const bool descriptor = name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0
                            || name.compare(QLatin1String("type"), Qt::CaseInsensitive) == 0
                            || name.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0;
    if (!descriptor)
        return;
    const QChar quote = m_text.at(i);
    const int valueStart = i + 1;
    int valueEnd = valueStart;
    while (valueEnd < size && m_text.at(valueEnd) != quote && m_text.at(valueEnd) != QLatin1Char('\n'))
        ++valueEnd;
    if (valueEnd < size && m_text.at(valueEnd) == quote)
        std::fill(m_own.begin() + valueStart, m_own.begin() + valueEnd, 1);
}

void TextEchoes::markMemberName(int from)
{
    // A member name opens an object or follows a comma.
    int before = from - 1;
    while (before >= 0 && m_text.at(before).isSpace())
        --before;
    if (before < 0 || (m_text.at(before) != QLatin1Char('{') && m_text.at(before) != QLatin1Char(',')))
        return;
    const int longestName = 64;
    const int size = m_text.size();
    int i = from + 1;
    while (i < size && i - from <= longestName && m_text.at(i) != QLatin1Char('"') && m_text.at(i) != QLatin1Char('\n'))
        i += m_text.at(i) == QLatin1Char('\\') ? 2 : 1;
    if (i >= size || m_text.at(i) != QLatin1Char('"'))
        return;
    int next = i + 1;
    while (next < size && m_text.at(next) == QLatin1Char(' '))
        ++next;
    if (next < size && m_text.at(next) == QLatin1Char(':'))
        std::fill(m_own.begin() + from + 1, m_own.begin() + i, 1);
}

void TextEchoes::readUnits()
{
    if (!m_units.empty() || m_text.isEmpty())
        return;
    const int size = m_text.size();
    m_units.reserve(static_cast<std::size_t>(size));
    m_unitStart.reserve(static_cast<std::size_t>(size) + 1);
    int i = 0;
    while (i < size) {
        const QChar c = m_text.at(i);
        uint character = c.unicode();
        int length = 1;
        if (c == QLatin1Char('&')) {
            length = qMax(1, entityAt(m_text, i, &character));
            if (length == 1)
                character = c.unicode();
        } else if (c == QLatin1Char('%')) {
            length = qMax(1, percentAt(m_text, i, &character));
            if (length == 1)
                character = c.unicode();
        } else if (c == QLatin1Char('\\') && i + 1 < size && m_text.at(i + 1) == QLatin1Char('u')) {
            const int escaped = hexNumber(m_text, i + 2, 4);
            if (escaped >= 0) {
                character = uint(escaped);
                length = 6;
            }
        } else if (c.isHighSurrogate() && i + 1 < size && m_text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(c, m_text.at(i + 1));
            length = 2;
        }
        m_units.push_back(character);
        m_unitStart.push_back(i);
        i += length;
    }
    m_unitStart.push_back(size);
}

bool TextEchoes::isDigitAt(int position) const
{
    return position >= 0 && position < m_text.size() && !m_own[position]
           && uint(m_text.constData()[position].unicode() - '0') < 10;
}

bool TextEchoes::namesAnId(int numberStart) const
{
    int i = numberStart - 1;
    const auto skipQuotesAndBlanks = [this, &i] {
        int skipped = 0;
        while (i >= 0 && skipped < 3
               && (m_text.at(i) == QLatin1Char(' ') || m_text.at(i) == QLatin1Char('"')
                   || m_text.at(i) == QLatin1Char('\''))) {
            --i;
            ++skipped;
        }
    };
    skipQuotesAndBlanks();
    if (i < 0 || (m_text.at(i) != QLatin1Char('=') && m_text.at(i) != QLatin1Char(':') && m_text.at(i) != QLatin1Char('>')))
        return false;
    --i;
    skipQuotesAndBlanks();
    if (i < 1 || m_text.at(i).toLower() != QLatin1Char('d') || m_text.at(i - 1).toLower() != QLatin1Char('i'))
        return false;
    const int before = i - 2;
    // "id", "pt_id", or an "Id" that starts a word of a name: "ptId", "userID".
    if (before < 0 || !m_text.at(before).isLetterOrNumber())
        return true;
    return m_text.at(i - 1) == QLatin1Char('I') && m_text.at(before).isLower();
}

void TextEchoes::hideCard(int from, int to)
{
    int total = 0;
    for (int i = from; i < to; ++i)
        total += isAsciiDigit(m_text.at(i)) ? 1 : 0;
    detach();
    int seen = 0;
    for (int i = from; i < to; ++i) {
        if (!isAsciiDigit(m_text.at(i)))
            continue;
        if (seen >= shownCardHead && seen < total - shownCardTail)
            m_maskedData[i] = QLatin1Char('*');
        ++seen;
    }
}

void TextEchoes::hideCardNumbers()
{
    const int size = m_text.size();
    const QChar *text = m_text.constData();
    int i = 0;
    while (i < size) {
        // Each run is read whole from its first digit.
        if (uint(text[i].unicode() - '0') >= 10 || m_own[i]) {
            ++i;
            continue;
        }
        // Digits with single separators between them.
        int end = i;
        int digits = 0;
        while (end < size) {
            if (isDigitAt(end)) {
                ++digits;
                ++end;
            } else if ((m_text.at(end) == QLatin1Char(' ') || m_text.at(end) == QLatin1Char('-')) && isDigitAt(end + 1)) {
                ++end;
            } else {
                break;
            }
        }
        if (digits >= shortestCard && !namesAnId(i)) {
            if (digits <= longestCard && passesCheckDigit(text, i, end)) {
                hideCard(i, end);
            } else {
                // Two numbers side by side ("12 4111111111111111"): each one alone.
                int part = i;
                while (part < end) {
                    int partEnd = part;
                    while (partEnd < end && isAsciiDigit(text[partEnd]))
                        ++partEnd;
                    const int length = partEnd - part;
                    if (length >= shortestCard && length <= longestCard && passesCheckDigit(text, part, partEnd))
                        hideCard(part, partEnd);
                    part = partEnd + 1;
                }
            }
        }
        i = end;
    }
}

void TextEchoes::hideLettersAndDigits(int from, int to)
{
    detach();
    const CharacterTable &table = characters();
    for (int i = from; i < to; ++i) {
        if (table.isWordCharacter(m_text.at(i).unicode()))
            m_maskedData[i] = QLatin1Char('*');
    }
}

void TextEchoes::detach()
{
    if (!m_maskedData)
        m_maskedData = m_masked.data();
}

namespace {

// The text's characters as they stand.
class PlainUnits
{
public:
    PlainUnits(const QString &text, const std::vector<char> &own)
        : m_text(text.constData())
        , m_own(own.data())
        , m_size(text.size())
    {
    }

    int count() const { return m_size; }
    uint at(int unit) const { return m_text[unit].unicode(); }
    bool isOwn(int unit) const { return m_own[unit] != 0; }
    int start(int unit) const { return unit; }
    int end(int unit) const { return unit + 1; }

private:
    const QChar *m_text;
    const char *m_own;
    int m_size;
};

// The characters meant, escapes read, each with where it is written.
class ReadUnits
{
public:
    ReadUnits(const std::vector<uint> &units, const std::vector<int> &starts, const std::vector<char> &own)
        : m_units(units)
        , m_starts(starts)
        , m_own(own)
    {
    }

    int count() const { return static_cast<int>(m_units.size()); }
    uint at(int unit) const { return m_units[unit]; }
    bool isOwn(int unit) const { return m_own[m_starts[unit]] != 0; }
    int start(int unit) const { return m_starts[unit]; }
    int end(int unit) const { return m_starts[unit + 1]; }

private:
    const std::vector<uint> &m_units;
    const std::vector<int> &m_starts;
    const std::vector<char> &m_own;
};

// Whether a decimal point or comma and two digits, the cents of an amount,
// stand at the unit, and no further digit.
template<class Units>
bool centsFollow(const Units &units, int unit)
{
    const auto isDigitUnit = [&units](int at) {
        return at < units.count() && !units.isOwn(at) && isDigitCharacter(units.at(at));
    };
    return unit + 2 < units.count() && (units.at(unit) == '.' || units.at(unit) == ',') && isDigitUnit(unit + 1)
           && isDigitUnit(unit + 2) && !isDigitUnit(unit + 3);
}

} // namespace

template<class Units>
void TextEchoes::hideEchoes(const Units &units, const ValueTrie &values)
{
    const CharacterTable &table = characters();
    const int count = units.count();
    const auto isWordUnit = [&](int unit) {
        return unit >= 0 && unit < count && !units.isOwn(unit) && table.isWordCharacter(units.at(unit));
    };
    // Where the latest compared characters stand: a key is at most
    // longestEchoedValue characters long.
    const unsigned remembered = 256;
    int placeOf[remembered];
    unsigned read = 0;
    int node = ValueTrie::root;
    for (int unit = 0; unit < count; ++unit) {
        if (units.isOwn(unit)) {
            // No value is read across the program's own words.
            node = ValueTrie::root;
            continue;
        }
        const uint c = units.at(unit);
        if (!table.isWordCharacter(c))
            continue;
        placeOf[read % remembered] = unit;
        ++read;
        node = values.step(node, table.folded(c));
        for (int key = values.keyAt(node); key >= 0; key = values.nextKey(key)) {
            const unsigned length = unsigned(values.keyLength(key));
            const int first = placeOf[(read - length) % remembered];
            const bool wordBefore = isWordUnit(first - 1);
            const bool wordAfter = isWordUnit(unit + 1);
            if (length < unsigned(shortestInsideWord) && (wordBefore || wordAfter))
                continue;
            // A number inside a longer number is another number, and the
            // whole part of an amount is the program's.
            if ((isDigitCharacter(units.at(first)) && wordBefore && isDigitCharacter(units.at(first - 1)))
                || (isDigitCharacter(c) && wordAfter && isDigitCharacter(units.at(unit + 1)))
                || (isDigitCharacter(c) && centsFollow(units, unit + 1)))
                continue;
            for (int hidden = first; hidden <= unit; ++hidden) {
                if (!units.isOwn(hidden) && table.isWordCharacter(units.at(hidden)))
                    hideLettersAndDigits(units.start(hidden), units.end(hidden));
            }
        }
    }
}

void TextEchoes::hide(const ValueTrie &values)
{
    if (values.isEmpty() || m_text.isEmpty())
        return;
    if (!m_mayEscape) {
        hideEchoes(PlainUnits(m_text, m_own), values);
        return;
    }
    readUnits();
    hideEchoes(ReadUnits(m_units, m_unitStart, m_own), values);
}

} // namespace Log4Qt
