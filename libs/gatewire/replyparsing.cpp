/*
 * Holds the reading helpers that the reply parsers share. A reply text first goes through a depth
 * scan and only then to the DOM parser; after that the helpers look up names, attributes and
 * numbers in the resulting tree. Values that can't be read become 0 or empty text instead of
 * errors. Both descendant searches rest on one walk that uses a loop, not recursion.
 */
#include "replyparsing_p.h"

#include <cmath>

namespace ReplyParsing {

namespace {

// Gateway replies nest fewer than ten levels; the DOM's parser, text and
// serializer overflow the stack at a few thousand.
const int MaxDepth = 256;

// Returns the position after the marker, or the end of the text when the marker is missing, so an
// unterminated comment finishes the scan.
const QChar* skipPast(const QChar* from, const QChar* end, QLatin1String marker)
{
    const int length = marker.size();
    for (const QChar* p = from; p + length <= end; ++p) {
        if (QStringView(p, length) == marker)
            return p + length;
    }
    return end;
}

// Whether the elements of `text` nest deeper than `limit`. A rough scan that
// never undercounts: comments, character data, declarations and processing
// instructions are skipped, quoted attribute values are passed over.
bool nestsDeeperThan(const QString& text, int limit)
{
    int depth = 0;
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    while (p < end) {
        if (*p != QLatin1Char('<')) {
            ++p;
            continue;
        }
        if (p + 1 >= end)
            break;
        const QChar next = p[1];
        if (next == QLatin1Char('/')) {
            // Only "</" is stepped over; the rest of the closing tag then passes as ordinary text.
            --depth;
            p += 2;
        } else if (next == QLatin1Char('?')) {
            p = skipPast(p + 2, end, QLatin1String("?>"));
        } else if (next == QLatin1Char('!')) {
            const QStringView rest(p, end - p);
            if (rest.startsWith(QLatin1String("<!--")))
                p = skipPast(p + 4, end, QLatin1String("-->"));
            else if (rest.startsWith(QLatin1String("<![CDATA[")))
                p = skipPast(p + 9, end, QLatin1String("]]>"));
            else
                p += 2;
        } else {
            ++p;
            // The open quote character, null outside a value. While it is set, a ">" such as the
            // one in a="x>y" doesn't end the tag.
            QChar quote;
            bool selfClosing = false;
            for (; p < end; ++p) {
                if (!quote.isNull()) {
                    if (*p == quote)
                        quote = QChar();
                } else if (*p == QLatin1Char('"') || *p == QLatin1Char('\'')) {
                    quote = *p;
                } else if (*p == QLatin1Char('>')) {
                    // Looking one character back is valid, as p already stands at least one past
                    // the "<".
                    selfClosing = p[-1] == QLatin1Char('/');
                    ++p;
                    break;
                }
            }
            // Self-closing tags add no level. With a limit of 2, "<a><b><c>" returns true at the
            // third tag, while "<a></a><b></b>" never gets past 1.
            if (!selfClosing && ++depth > limit)
                return true;
        }
    }
    return false;
}

} // namespace

bool readDocument(const QString& text, QDomDocument& document)
{
    // Must come before setContent, which is the step that would run out of stack.
    if (nestsDeeperThan(text, MaxDepth))
        return false;
    // The false turns namespace processing off, so a prefix stays part of an element's name.
    return document.setContent(text, false);
}

QString lowerName(const QDomNode& node)
{
    return node.nodeName().toLower();
}

// The caller passes the name already in lower case, since only the node's side is converted. The
// parameter hides the function of the same name, so the conversion is written out.
bool isElementNamed(const QDomNode& node, const QString& lowerName)
{
    return node.isElement() && node.nodeName().toLower() == lowerName;
}

QString attributeOrEmpty(const QDomNode& node, const QString& name)
{
    return node.isElement() ? node.toElement().attribute(name) : QString();
}

bool hasAttribute(const QDomNode& node, const QString& name)
{
    return node.isElement() && node.toElement().hasAttribute(name);
}

QString keyText(const QString& text)
{
    return text.contains(QChar(0)) ? QString() : text;
}

double toNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The conversion accepts "inf" and "nan" as numbers, hence the extra check for a finite value.
    return ok && std::isfinite(value) ? value : 0.0;
}

int toInteger(const QString& text)
{
    bool ok = false;
    // Base 10 is fixed: "010" reads as 10 and "0x10" as 0. A number too large for an int, such as
    // "2147483648", also gives 0; toLongInteger reads that one whole.
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

qlonglong toLongInteger(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

int toInteger(const QStringRef& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// The pieces are views into the text, which must outlive them. Only the space character separates:
// " 5  7 " gives "5" and "7", while a tab stays inside its piece.
QVector<QStringRef> splitAtBlanks(const QString& text)
{
    return text.splitRef(QLatin1Char(' '), Qt::SkipEmptyParts);
}

namespace {

// Pre-order walk below `root`; `visit` returns false to stop.
template<typename Visit>
void walkDescendants(const QDomNode& root, Visit visit)
{
    QDomNode node = root.firstChild();
    while (!node.isNull()) {
        if (node.isElement() && !visit(node.toElement()))
            return;
        // Goes down before going sideways, which gives document order: in <r><a><b/></a><c/></r>
        // the visits are a, b, c.
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        // Climbs until a node with a next sibling turns up. Stopping at root keeps the walk from
        // running on into root's own siblings.
        while (!node.isNull() && node != root && node.nextSibling().isNull())
            node = node.parentNode();
        if (node.isNull() || node == root)
            return;
        node = node.nextSibling();
    }
}

} // namespace

// Compares names exactly, without lower-casing. The walk continues inside a match, so a nested
// element of the same name is found as well.
QList<QDomElement> descendantElements(const QDomNode& node, const QString& name)
{
    QList<QDomElement> found;
    walkDescendants(node, [&](const QDomElement& element) {
        if (element.tagName() == name)
            found.append(element);
        return true;
    });
    return found;
}

// Returns a null element when there is no match, so callers test isNull.
QDomElement firstDescendantElement(const QDomNode& node, const QString& name)
{
    QDomElement found;
    walkDescendants(node, [&](const QDomElement& element) {
        if (element.tagName() != name)
            return true;
        found = element;
        return false;
    });
    return found;
}

QString printResult(const QString& prefix, const QString& title, const QString& codeKey, bool fatal,
                    const QString& description)
{
    // The values go in through one arg call, so a "%1" inside the description is printed as it is
    // and not replaced.
    return prefix + QStringLiteral("<* ") + title + QStringLiteral(" *>\n")
        + prefix + QStringLiteral("\tcode='%1' fatal='%2' decript='%3'\n")
                       .arg(codeKey, fatal ? QStringLiteral("true") : QStringLiteral("false"), description);
}

} // namespace ReplyParsing
