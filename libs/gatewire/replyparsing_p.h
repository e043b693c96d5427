#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QList>
#include <QString>
#include <QStringRef>
#include <QVector>

// The reading rules that every reply parser shares: element names are
// compared lower-cased, attribute names exactly; numbers that do not parse
// read as 0. (Enumeration keys go through the enumerations' own fromKey,
// which reads an unknown key as the neutral last value.)
namespace ReplyParsing {

// Reads a whole reply into `document`; false when it is not well-formed or
// nests deeper than any reply of the gateway could (the DOM recurses once
// per level and would run out of stack on a hostile reply).
bool readDocument(const QString& text, QDomDocument& document);

// The node is an element whose lower-cased name is `lowerName`.
bool isElementNamed(const QDomNode& node, const QString& lowerName);
QString lowerName(const QDomNode& node);

// The attribute's value, or an empty text when the node is no element or
// lacks it.
QString attributeOrEmpty(const QDomNode& node, const QString& name);
bool hasAttribute(const QDomNode& node, const QString& name);

// An attribute text to look up as an enumeration key. A text with a NUL in
// it names no key: the C-string lookup would stop at the NUL and read
// "Success\0junk" as "Success".
QString keyText(const QString& text);

// Decimal numbers in the C locale; anything else (a decimal comma, letters,
// an overflow, "nan" or "inf") gives 0.
double toNumber(const QString& text);
int toInteger(const QString& text);
qlonglong toLongInteger(const QString& text);

// The pieces of a text separated by blanks, empty pieces dropped.
QVector<QStringRef> splitAtBlanks(const QString& text);
int toInteger(const QStringRef& text);

// Elements below `node` (never `node` itself) whose name is exactly `name`,
// in document order.
QList<QDomElement> descendantElements(const QDomNode& node, const QString& name);
QDomElement firstDescendantElement(const QDomNode& node, const QString& name);

// Reads a "result" element, the verdict on a request or on one payment: its
// text, its "code" as a key of Codes (the code is kept when the attribute is
// missing) and its "fatal" flag (true until read). False when the node is not
// one, or lacks "code" or "fatal"; what was read stays.
template <typename Codes>
bool readResultElement(const QDomNode& node, QString& description, typename Codes::CodeId& code, bool& fatal)
{
    description.clear();
    fatal = true;

    if (!isElementNamed(node, QStringLiteral("result")))
        return false;
    const QDomElement element = node.toElement();
    description = element.text();

    const bool codeMissing = !element.hasAttribute(QStringLiteral("code"));
    if (!codeMissing)
        code = Codes::fromKey(keyText(element.attribute(QStringLiteral("code"))));

    if (!element.hasAttribute(QStringLiteral("fatal")))
        return false;
    fatal = element.attribute(QStringLiteral("fatal")).toLower() == QLatin1String("true");
    return !codeMissing;
}

// A verdict as the debug print shows it: a title line, then its fields.
QString printResult(const QString& prefix, const QString& title, const QString& codeKey, bool fatal,
                    const QString& description);

} // namespace ReplyParsing
