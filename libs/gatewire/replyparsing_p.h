#pragma once

#include <QDomElement>
#include <QDomNode>
#include <QList>
#include <QMetaEnum>
#include <QString>

// The reading rules that every reply parser shares: element names are
// compared lower-cased, attribute names exactly; numbers that do not parse
// read as 0; an enumeration key the enumeration lacks reads as its last
// (neutral) value.
namespace ReplyParsing {

// The node is an element whose lower-cased name is `lowerName`.
bool isElementNamed(const QDomNode& node, const QString& lowerName);
QString lowerName(const QDomNode& node);

// The attribute's value, or an empty text when the node is no element or
// lacks it.
QString attributeOrEmpty(const QDomNode& node, const QString& name);
bool hasAttribute(const QDomNode& node, const QString& name);

// Decimal numbers in the C locale; anything else (a decimal comma, letters,
// an overflow, "nan" or "inf") gives 0.
double toNumber(const QString& text);
int toInteger(const QString& text);
qlonglong toLongInteger(const QString& text);

// Ids separated by blanks, empty pieces dropped.
QStringList splitAtBlanks(const QString& text);

// Elements below `node` (never `node` itself) whose name is exactly `name`,
// in document order.
QList<QDomElement> descendantElements(const QDomNode& node, const QString& name);
QDomElement firstDescendantElement(const QDomNode& node, const QString& name);

// The value of `key` in the enumeration E, or E's last declared value when
// the key is empty or names no value.
template<typename E>
E enumFromKey(const QString& key)
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    bool ok = false;
    const QByteArray bytes = key.toLocal8Bit();
    int value = bytes.isEmpty() ? -1 : meta.keyToValue(bytes.constData(), &ok);
    if (!ok)
        value = meta.value(meta.keyCount() - 1);
    return static_cast<E>(value);
}

template<typename E>
QString enumKey(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}

} // namespace ReplyParsing
