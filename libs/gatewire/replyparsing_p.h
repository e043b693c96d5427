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

} // namespace ReplyParsing
