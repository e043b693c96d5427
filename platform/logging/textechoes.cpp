#include "textechoes_p.h"

#include "characters_p.h"
#include "namewords_p.h"
#include "rememberedvalues_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace Log4Qt {

namespace {

// A shorter key is found only as a word of its own: "Ann" is not in
// "channel".
const int shortestInsideWord = 6;
// A shorter stem is found with its endings only in a word that begins with
// a capital, as a name is written: «Жуку», not "жуки".
const int shortestSmallStem = 4;
// The shortest word a stem and its ending make.
const int shortestInflected = 3;

const int shortestCard = 13;
const int longestCard = 19;
const int shownCardHead = 6;
const int shownCardTail = 4;
// A card's groups beside others: of four to six digits, the last of three
// or more ("4111 1111 1111 1111 111").
const int fewestGroupDigits = 4;
const int fewestLastGroupDigits = 3;
const int mostGroupDigits = 6;
// Blanks and a dash between a card's groups, however spaced.
const int longestCardSeparator = 3;
// How far from a passport's number its series may stand: a word between
// ("серия 4510 номер 123456", "№ 123456 серия 4510").
const int farthestBeside = 16;
// A key of this many characters is found in a longer number too: an
// account or phone run into other digits by the program or a peer is still
// the customer's, and no date, amount or short code is that long.
const int fewestInLongerNumber = 9;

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

// The character a JSON escape of one letter or sign stands for ("\\n" a line
// break); 0 when the character after the backslash makes none.
uint shortEscape(QChar c)
{
    switch (c.unicode()) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'b': return '\b';
    case 'f': return '\f';
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    default: return 0;
    }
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

} // namespace

TextEchoes::TextEchoes(const QString &text)
    : m_text(text)
    , m_masked(text)
    , m_own(static_cast<std::size_t>(text.size()), 0)
{
    markOwnWords();
}

void TextEchoes::markOwnWords()
{
    const int size = m_text.size();
    const QChar *text = m_text.constData();
    const Characters &characters = Characters::table();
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
        afterWord = characters.isWord(c);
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
        } else if (c == QLatin1Char('\\') && i + 1 < size) {
            const uint escaped = shortEscape(m_text.at(i + 1));
            if (escaped != 0) {
                character = escaped;
                length = 2;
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

bool TextEchoes::isGluedAt(int position) const
{
    // The letter of an escape ("\\n") stands for a sign.
    return position >= 0 && position < m_text.size() && m_text.at(position).isLetterOrNumber()
           && (position == 0 || m_text.at(position - 1) != QLatin1Char('\\') || shortEscape(m_text.at(position)) == 0);
}

bool TextEchoes::standsInHash(int from, int to) const
{
    if (!isGluedAt(from - 1) && !isGluedAt(to))
        return false;
    int start = from;
    while (isGluedAt(start - 1))
        --start;
    int end = to;
    while (isGluedAt(end))
        ++end;
    for (int i = start; i < end; ++i) {
        if (hexValue(m_text.at(i)) < 0)
            return false;
    }
    return true;
}

void TextEchoes::hideCardNumbers()
{
    const int size = m_text.size();
    const QChar *text = m_text.constData();
    std::vector<std::pair<int, int>> groups;
    int i = 0;
    while (i < size) {
        if (!isDigitAt(i)) {
            ++i;
            continue;
        }
        // Groups of digits, blanks and a dash between them; each run is read
        // whole from its first digit.
        groups.clear();
        int end = i;
        for (;;) {
            const int groupStart = end;
            while (isDigitAt(end))
                ++end;
            groups.emplace_back(groupStart, end);
            int next = end;
            int dashes = 0;
            while (next < size && next - end < longestCardSeparator
                   && (text[next] == QLatin1Char(' ') || text[next] == QLatin1Char('-') || text[next] == QChar(0x00A0)
                       || text[next] == QChar(0x202F))) {
                dashes += text[next] == QLatin1Char('-') ? 1 : 0;
                ++next;
            }
            if (next == end || dashes > 1 || !isDigitAt(next))
                break;
            end = next;
        }
        if (!standsInHash(i, end) && !namesAnId(i))
            hideCardsAmong(groups);
        i = end;
    }
}

void TextEchoes::hideCardsAmong(const std::vector<std::pair<int, int>> &groups)
{
    const QChar *text = m_text.constData();
    const auto lengthOf = [&groups](std::size_t group) { return groups[group].second - groups[group].first; };
    // A card begins and ends with a group, whatever stands beside it
    // ("qty 100 4111 1111 1111 1111").
    for (std::size_t first = 0; first < groups.size(); ++first) {
        int digits = 0;
        bool groupsFit = true;
        for (std::size_t last = first; last < groups.size(); ++last) {
            digits += lengthOf(last);
            if (digits > longestCard)
                break;
            if (last > first) {
                const int before = lengthOf(last - 1);
                groupsFit = groupsFit && before >= fewestGroupDigits && before <= mostGroupDigits
                            && lengthOf(last) <= mostGroupDigits;
            }
            const bool fits = last == first || (groupsFit && lengthOf(last) >= fewestLastGroupDigits);
            // No card number begins with 0: "0000 0000 0000 0000" is a
            // field's format.
            if (digits >= shortestCard && fits && text[groups[first].first] != QLatin1Char('0')
                && passesCheckDigit(text, groups[first].first, groups[last].second))
                hideCard(groups[first].first, groups[last].second);
        }
    }
}

void TextEchoes::hideLettersAndDigits(int from, int to)
{
    detach();
    const Characters &characters = Characters::table();
    for (int i = from; i < to; ++i) {
        if (characters.isWord(m_text.at(i).unicode()))
            m_maskedData[i] = QLatin1Char('*');
    }
}

bool TextEchoes::isHidden(int position) const
{
    return m_maskedData && m_maskedData[position] != m_text.at(position);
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

// Whether a digit of the text, not of the program's own words, stands at
// the unit.
template<class Units>
Q_ALWAYS_INLINE bool isDigitUnit(const Units &units, int unit)
{
    return unit >= 0 && unit < units.count() && !units.isOwn(unit) && isDigitCharacter(units.at(unit));
}

// Whether a decimal point or comma and two digits, the cents of an amount,
// stand at the unit, and no further digit.
template<class Units>
bool centsFollow(const Units &units, int unit)
{
    return unit + 2 < units.count() && (units.at(unit) == '.' || units.at(unit) == ',') && isDigitUnit(units, unit + 1)
           && isDigitUnit(units, unit + 2) && !isDigitUnit(units, unit + 3);
}

// Whether the echo of a key of that length from the unit first to last is
// part of another number: it stands in a longer run of digits, unless it is
// long enough to be the customer's there (fewestInLongerNumber) or only
// zeros stand before it ("000457781292"). The whole part of an amount is
// the program's ("15000" in "15000.00").
template<class Units>
bool isPartOfAnotherNumber(const Units &units, int first, int last, int length)
{
    int runStart = first;
    while (isDigitCharacter(units.at(first)) && isDigitUnit(units, runStart - 1))
        --runStart;
    int runEnd = last;
    while (isDigitCharacter(units.at(last)) && isDigitUnit(units, runEnd + 1))
        ++runEnd;
    if (isDigitCharacter(units.at(runEnd)) && centsFollow(units, runEnd + 1))
        return true;
    if ((runStart == first && runEnd == last) || length >= fewestInLongerNumber)
        return false;
    if (runEnd != last)
        return true;
    for (int unit = runStart; unit < first; ++unit) {
        if (units.at(unit) != '0')
            return true;
    }
    return false;
}

// Whether a value may begin at the word unit: where a word begins, where
// digits follow letters or letters digits ("AB771240001"), or a capital
// letter a small one ("ПетроваАнна"). Asked at every character of every
// line logged.
template<class Units>
Q_ALWAYS_INLINE bool beginsValue(const Units &units, int unit, const Characters &characters)
{
    if (unit == 0 || units.isOwn(unit - 1) || !characters.isWord(units.at(unit - 1)))
        return true;
    const uint c = units.at(unit);
    const uint before = units.at(unit - 1);
    if (isDigitCharacter(c) != isDigitCharacter(before))
        return true;
    return QChar::isUpper(c) && QChar::isLower(before);
}

// The next word unit from the unit on; -1 at the end, or at the program's
// own words: no value is read across them.
template<class Units>
Q_ALWAYS_INLINE int nextWordUnit(const Units &units, int unit, const Characters &characters)
{
    for (const int count = units.count(); unit < count && !units.isOwn(unit); ++unit) {
        if (characters.isWord(units.at(unit)))
            return unit;
    }
    return -1;
}

// Goes down the tree from the word unit `start` as far as the words from
// there follow a key, and tells each node reached: reached(node, last,
// length), with the last unit read and the count of the key's characters.
template<class Units, class Reached>
Q_ALWAYS_INLINE void followKeys(const Units &units, int start, const ValueNode &tree, const Characters &characters,
                                Reached reached)
{
    const ValueNode *node = &tree;
    int unit = start;
    int length = 0;
    while (unit >= 0) {
        const ValueNode *next = node->child(characters.folded(units.at(unit)));
        if (!next)
            return;
        const ValueNode::Label &label = next->label();
        const int labelLength = int(label.size());
        int last = unit;
        for (int matched = 1; matched < labelLength; ++matched) {
            const int at = nextWordUnit(units, last + 1, characters);
            if (at < 0 || characters.folded(units.at(at)) != label[std::size_t(matched)])
                return;
            last = at;
        }
        length += labelLength;
        node = next;
        reached(*node, last, length);
        unit = nextWordUnit(units, last + 1, characters);
    }
}

// The run of digits the units visited in order stand in, read once per run:
// whether a customer's number may begin inside it (isPartOfAnotherNumber).
class DigitRun
{
public:
    // Whether one may begin at the digit unit, a digit before it: after
    // zeros only, or with as many digits from it to the run's end as make a
    // number found inside a longer one.
    template<class Units>
    bool mayBeginAt(const Units &units, int unit)
    {
        if (unit > m_end) {
            m_end = unit;
            while (isDigitUnit(units, m_end + 1))
                ++m_end;
            m_firstNonZero = unit - 1;
            while (isDigitUnit(units, m_firstNonZero - 1))
                --m_firstNonZero;
            while (m_firstNonZero <= m_end && units.at(m_firstNonZero) == '0')
                ++m_firstNonZero;
        }
        return unit <= m_firstNonZero || m_end - unit + 1 >= fewestInLongerNumber;
    }

private:
    int m_end = -1;
    int m_firstNonZero = -1;
};

} // namespace

template<class Units>
void TextEchoes::hideEchoes(const Units &units, const ValueNode &values)
{
    const int count = units.count();
    const Characters &characters = Characters::table();
    DigitRun run;
    for (int start = 0; start < count; ++start) {
        if (units.isOwn(start) || !characters.isWord(units.at(start)))
            continue;
        // A customer's number may also begin inside a longer one, not
        // inside an echo already hidden.
        if (!beginsValue(units, start, characters)
            && !(isDigitCharacter(units.at(start)) && isDigitUnit(units, start - 1) && !isHidden(units.start(start))
                 && run.mayBeginAt(units, start)))
            continue;
        followKeys(units, start, values, characters, [this, &units, start](const ValueNode &node, int last, int length) {
            if (node.endsKey())
                hideEcho(units, start, last, length, node.beside());
            if (node.endsStem())
                hideInflected(units, start, last, length);
        });
    }
}

template<class Units>
void TextEchoes::hideEcho(const Units &units, int first, int last, int length, const QString &beside)
{
    const int count = units.count();
    const Characters &characters = Characters::table();
    const auto isWordUnit = [&units, &characters, count](int unit) {
        return unit >= 0 && unit < count && !units.isOwn(unit) && characters.isWord(units.at(unit));
    };
    if (length < shortestInsideWord && (isWordUnit(first - 1) || isWordUnit(last + 1)))
        return;
    if (isPartOfAnotherNumber(units, first, last, length))
        return;
    hideWordUnits(units, first, last);
    if (beside.isEmpty())
        return;
    hideBeside(units, first, -1, beside);
    hideBeside(units, last, 1, beside);
}

template<class Units>
void TextEchoes::hideBeside(const Units &units, int from, int step, const QString &beside)
{
    const int count = units.count();
    const Characters &characters = Characters::table();
    const auto isTextUnit = [&units, count](int unit) { return unit >= 0 && unit < count && !units.isOwn(unit); };
    const auto isWordUnit = [&units, &characters, &isTextUnit](int unit) {
        return isTextUnit(unit) && characters.isWord(units.at(unit));
    };
    // Over blanks, signs and a word at most, then the digits there ("45 10"
    // too).
    int at = from + step;
    int words = 0;
    for (; isTextUnit(at) && !isDigitCharacter(units.at(at)); at += step) {
        if (std::abs(at - from) > farthestBeside)
            return;
        if (isWordUnit(at) && !isWordUnit(at - step))
            ++words;
    }
    const int nearest = at;
    QString digits;
    while (isTextUnit(at)) {
        if (isDigitCharacter(units.at(at)))
            digits += QChar(ushort(units.at(at)));
        else if (units.at(at) != ' ' || !isTextUnit(at + step) || !isDigitCharacter(units.at(at + step)))
            break;
        at += step;
    }
    if (step < 0)
        std::reverse(digits.begin(), digits.end());
    if (words <= 1 && digits == beside && !isWordUnit(at))
        hideWordUnits(units, qMin(nearest, at - step), qMax(nearest, at - step));
}

template<class Units>
void TextEchoes::hideInflected(const Units &units, int first, int last, int length)
{
    const Characters &characters = Characters::table();
    if (length < shortestSmallStem && !QChar::isUpper(units.at(first)))
        return;
    // The ending: the letters after the stem to where the word ends or
    // another begins.
    char16_t ending[NameWords::longestCaseEnding];
    int letters = 0;
    int end = last + 1;
    for (; end < units.count() && !units.isOwn(end) && characters.isWord(units.at(end))
           && !beginsValue(units, end, characters);
         ++end) {
        if (letters == NameWords::longestCaseEnding)
            return;
        ending[letters++] = char16_t(characters.folded(units.at(end)));
    }
    if (length + letters >= shortestInflected && NameWords::isCaseEnding(QStringView(ending, letters)))
        hideWordUnits(units, first, end - 1);
}

template<class Units>
void TextEchoes::hideWordUnits(const Units &units, int first, int last)
{
    if (standsInOwnText(units, first, last))
        return;
    const Characters &characters = Characters::table();
    for (int unit = first; unit <= last; ++unit) {
        if (!units.isOwn(unit) && characters.isWord(units.at(unit)))
            hideLettersAndDigits(units.start(unit), units.end(unit));
    }
}

template<class Units>
bool TextEchoes::standsInOwnText(const Units &units, int first, int last)
{
    if (!m_ownTexts || !m_ownTexts->hasChildren())
        return false;
    if (m_inOwnText.empty())
        markOwnTexts(units);
    const Characters &characters = Characters::table();
    for (int unit = first; unit <= last; ++unit) {
        if (characters.isWord(units.at(unit)) && !m_inOwnText[std::size_t(units.start(unit))])
            return false;
    }
    return true;
}

template<class Units>
void TextEchoes::markOwnTexts(const Units &units)
{
    m_inOwnText.assign(static_cast<std::size_t>(m_text.size()), 0);
    const int count = units.count();
    const Characters &characters = Characters::table();
    const auto isWordUnit = [&units, &characters, count](int unit) {
        return unit >= 0 && unit < count && !units.isOwn(unit) && characters.isWord(units.at(unit));
    };
    for (int start = 0; start < count; ++start) {
        if (!isWordUnit(start) || isWordUnit(start - 1))
            continue;
        // The longest text from here that ends where a word does.
        int end = -1;
        followKeys(units, start, *m_ownTexts, characters, [&end, &isWordUnit](const ValueNode &node, int last, int) {
            if (node.endsKey() && !isWordUnit(last + 1))
                end = last;
        });
        if (end >= 0)
            std::fill(m_inOwnText.begin() + units.start(start), m_inOwnText.begin() + units.end(end), 1);
    }
}

void TextEchoes::hide(const ValueNode &values)
{
    if (!values.hasChildren() || m_text.isEmpty())
        return;
    if (!m_mayEscape) {
        hideEchoes(PlainUnits(m_text, m_own), values);
        return;
    }
    readUnits();
    hideEchoes(ReadUnits(m_units, m_unitStart, m_own), values);
}

} // namespace Log4Qt
