/*
 * Reads the plain XML shape in a single pass, with one cursor, m_at, that moves forward to m_end.
 * readDocument() drives the smaller readers, which take what they recognise from the cursor or
 * answer false. There is no way back after a false: it travels up to read(), the reader is thrown
 * away and the caller turns to a full parser. A doubtful text must therefore be refused, since a
 * wrong guess would be taken as the payment's data.
 */
#include "plaindatareader.h"

#include <QStringList>
#include <QStringView>

namespace {

// A carriage return is no space here, so one between two elements stops skipSpace() and the next
// tag fails to read.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

bool isSpaceOnly(const QString &text)
{
    for (const QChar c : text) {
        if (!isSpace(c))
            return false;
    }
    return true;
}

// A character the plain shape takes as it is: no carriage return, no other
// control character, no half of a surrogate pair and none of the two
// non-characters; what becomes of those is the parser's to say.
bool isPlainCharacter(QChar c)
{
    const ushort code = c.unicode();
    if (code < 0x20)
        return code == '\t' || code == '\n';
    return !c.isSurrogate() && code < 0xfffe;
}

// ASCII names alone: a prefixed name such as a:b ends at the colon, and the tag is then refused.
bool isNameStart(QChar c)
{
    const ushort code = c.unicode();
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || code == '_';
}

bool isNameCharacter(QChar c)
{
    const ushort code = c.unicode();
    return isNameStart(c) || (code >= '0' && code <= '9') || code == '-' || code == '.';
}

} // namespace

bool PlainDataReader::read(const QString &xml, QVector<Entry> &entries)
{
    return PlainDataReader(xml).readDocument(entries);
}

// The cursor points into the caller's text, which must outlive the reader and stay unchanged
// meanwhile.
PlainDataReader::PlainDataReader(const QString &xml)
    : m_at(xml.constData())
    , m_end(xml.constData() + xml.size())
{
}

bool PlainDataReader::readDocument(QVector<Entry> &entries)
{
    skipSpace();
    QString root;
    FieldShortInfo rootAttributes;
    bool empty = false;
    // The root may have any name, and its attributes are checked but not kept. A root that closes
    // itself, as in <data/>, skips the loop and gives no entries.
    if (!readStartTag(root, rootAttributes, empty))
        return false;
    // Collected apart and handed over at the very end, so that a failure halfway leaves the
    // caller's list alone.
    QVector<Entry> read;
    while (!empty) {
        skipSpace();
        // Tested before a start tag is tried, as both begin with "<".
        if (QStringView(m_at, m_end).startsWith(QLatin1String("</"))) {
            if (!readEndTag(root))
                return false;
            break;
        }
        Entry entry;
        QString tag;
        bool childEmpty = false;
        if (!readStartTag(tag, entry.info, childEmpty))
            return false;
        // readUntil() stops on the "<" without taking it, and readEndTag() needs it there. A
        // nested element fails at this point, because its "<" is not followed by "/".
        if (!childEmpty && (!readUntil(QLatin1Char('<'), entry.info.value) || !readEndTag(tag)))
            return false;
        // Text with anything else in it keeps its outer spaces: " 5 " stays as it is.
        if (isSpaceOnly(entry.info.value))
            entry.info.value.clear();
        if (tag == QLatin1String("field"))
            entry.kind = Kind::Field;
        else if (tag == QLatin1String("service_field"))
            entry.kind = Kind::ServiceField;
        read.append(entry);
    }
    skipSpace();
    // Whatever follows the root, even a comment, makes the text one for the parser.
    if (!atEnd())
        return false;
    entries = read;
    return true;
}

bool PlainDataReader::readStartTag(QString &name, FieldShortInfo &attributes, bool &empty)
{
    if (!skip(QLatin1String("<")) || !readName(name))
        return false;
    QStringList seen;
    for (;;) {
        // Where the cursor stood before the white space: if it has not moved, two attributes
        // touch, as in a="1"b="2", and the tag is refused.
        const QChar *before = m_at;
        skipSpace();
        if (skip(QLatin1String("/>"))) {
            empty = true;
            return true;
        }
        if (skip(QLatin1String(">"))) {
            empty = false;
            return true;
        }
        // An attribute follows white space.
        QString attribute;
        if (m_at == before || !readName(attribute) || seen.contains(attribute))
            return false;
        seen << attribute;
        skipSpace();
        if (!skip(QLatin1String("=")))
            return false;
        skipSpace();
        if (atEnd() || (*m_at != QLatin1Char('"') && *m_at != QLatin1Char('\'')))
            return false;
        // The value ends at the same kind of quote, so the other kind may stand inside it.
        const QChar quote = *m_at++;
        QString value;
        if (!readUntil(quote, value))
            return false;
        // Steps over the closing quote, which readUntil() has found but not taken.
        ++m_at;
        // What becomes of a tab or a line feed in a value is the parser's to
        // say.
        if (value.contains(QLatin1Char('\t')) || value.contains(QLatin1Char('\n')))
            return false;
        if (attribute == QLatin1String("name"))
            attributes.name = value;
        else if (attribute == QLatin1String("type"))
            attributes.type = value;
        else if (attribute == QLatin1String("caption"))
            attributes.caption = value;
    }
}

bool PlainDataReader::readUntil(QChar stop, QString &text)
{
    static const struct
    {
        QLatin1String reference;
        QChar character;
    } references[] = {{QLatin1String("&amp;"), QLatin1Char('&')},
                      {QLatin1String("&lt;"), QLatin1Char('<')},
                      {QLatin1String("&gt;"), QLatin1Char('>')},
                      {QLatin1String("&quot;"), QLatin1Char('"')},
                      {QLatin1String("&apos;"), QLatin1Char('\'')}};
    text.clear();
    // Start of the stretch not yet copied. For a&amp;b the "a" is copied at the reference, "&" is
    // added, from moves to "b", and "b" is copied at the stop, giving a&b. Decoded text is not
    // looked at again: &amp;lt; gives &lt;.
    const QChar *from = m_at;
    while (!atEnd() && *m_at != stop) {
        const QChar c = *m_at;
        // Matters within attribute values, where "<" is not the stop character.
        if (c == QLatin1Char('<') || !isPlainCharacter(c))
            return false;
        if (c == QLatin1Char(']') && QStringView(m_at, m_end).startsWith(QLatin1String("]]>")))
            return false;
        if (c != QLatin1Char('&')) {
            ++m_at;
            continue;
        }
        text.append(from, int(m_at - from));
        bool known = false;
        for (const auto &entity : references) {
            if (skip(entity.reference)) {
                text.append(entity.character);
                known = true;
                break;
            }
        }
        // Any other reference, or one without its semicolon, is refused.
        if (!known)
            return false;
        from = m_at;
    }
    if (atEnd())
        return false;
    text.append(from, int(m_at - from));
    return true;
}

bool PlainDataReader::readEndTag(const QString &name)
{
    QString closed;
    if (!skip(QLatin1String("</")) || !readName(closed) || closed != name)
        return false;
    skipSpace();
    return skip(QLatin1String(">"));
}

bool PlainDataReader::readName(QString &name)
{
    const QChar *from = m_at;
    if (atEnd() || !isNameStart(*m_at))
        return false;
    while (!atEnd() && isNameCharacter(*m_at))
        ++m_at;
    name = QString(from, int(m_at - from));
    return true;
}

// Moves the cursor on a match alone, so that callers can try one literal after another.
bool PlainDataReader::skip(QLatin1String literal)
{
    if (!QStringView(m_at, m_end).startsWith(literal))
        return false;
    m_at += literal.size();
    return true;
}

void PlainDataReader::skipSpace()
{
    while (!atEnd() && isSpace(*m_at))
        ++m_at;
}
