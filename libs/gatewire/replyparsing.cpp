#include "replyparsing_p.h"

#include <cmath>

namespace ReplyParsing {

QString lowerName(const QDomNode& node)
{
    return node.nodeName().toLower();
}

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

double toNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

int toInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

qlonglong toLongInteger(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

QStringList splitAtBlanks(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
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
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node != root && node.nextSibling().isNull())
            node = node.parentNode();
        if (node.isNull() || node == root)
            return;
        node = node.nextSibling();
    }
}

} // namespace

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

} // namespace ReplyParsing
