/*
 * Turns a payment's fields and result parameters into XML text and back. Writing builds a DOM
 * tree, which takes care of escaping. Reading the fields goes through visitData(), which tries the
 * quick PlainDataReader first and falls back to the DOM parser for text it refuses; the two
 * dataFromXml() overloads differ in what their callbacks store. The result parameters are read
 * with the DOM parser alone.
 */
#include "paymentxml.h"

#include "plaindatareader.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

const int indent = 1;

QDomElement valueElement(QDomDocument &document, const QString &tag, const QString &value)
{
    QDomElement element = document.createElement(tag);
    // A text node, so that characters such as & and < in the value are escaped when the document
    // is written.
    element.appendChild(document.createTextNode(value.trimmed()));
    return element;
}

// The root of the stored text, or a null element when it does not parse.
QDomElement rootOf(const QString &xml, QDomDocument &document)
{
    // Callers need no check of their own: a null element has no children and finds no elements by
    // tag name.
    if (!document.setContent(xml))
        return QDomElement();
    return document.documentElement();
}

// Calls one of the two visitors for each matching child, in document order. Both ways of reading
// must give the same entries for the same text, since the caller is not told which one ran.
template <typename FieldVisitor, typename ServiceVisitor>
void visitData(const QString &xml, FieldVisitor onField, ServiceVisitor onServiceField)
{
    QVector<PlainDataReader::Entry> entries;
    // A refused text leaves entries empty and no visitor called, so the fallback below starts
    // afresh and reports nothing twice.
    if (PlainDataReader::read(xml, entries)) {
        for (const PlainDataReader::Entry &entry : qAsConst(entries)) {
            if (entry.kind == PlainDataReader::Kind::Field)
                onField(entry.info);
            else if (entry.kind == PlainDataReader::Kind::ServiceField)
                onServiceField(entry.info);
        }
        return;
    }
    // Reached by valid XML outside the plain shape, such as text with a comment or a reference
    // like &#10;, and by text that is no XML, for which the loop has nothing to visit.
    QDomDocument document;
    const QDomElement root = rootOf(xml, document);
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        FieldShortInfo entry;
        entry.name = child.attribute(QStringLiteral("name"));
        entry.type = child.attribute(QStringLiteral("type"));
        entry.caption = child.attribute(QStringLiteral("caption"));
        entry.value = child.text();
        if (child.tagName() == QLatin1String("field"))
            onField(entry);
        else if (child.tagName() == QLatin1String("service_field"))
            onServiceField(entry);
    }
}

} // namespace

QString PaymentXml::dataToXml(const FieldList &fields, const FieldShortInfoList &serviceFields)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("data"));
    document.appendChild(root);
    for (const Field &field : fields) {
        QDomElement element = valueElement(document, QStringLiteral("field"), field.value);
        element.setAttribute(QStringLiteral("name"), field.name.trimmed());
        element.setAttribute(QStringLiteral("type"), field.type);
        root.appendChild(element);
    }
    for (const FieldShortInfo &field : serviceFields) {
        QDomElement element = valueElement(document, QStringLiteral("service_field"), field.value);
        element.setAttribute(QStringLiteral("name"), field.name.trimmed());
        element.setAttribute(QStringLiteral("type"), field.type);
        element.setAttribute(QStringLiteral("caption"), field.caption);
        root.appendChild(element);
    }
    // The indentation adds white space between the elements, which both ways of reading pass over.
    return document.toString(indent);
}

void PaymentXml::dataFromXml(const QString &xml, FieldShortInfoList &fields, FieldShortInfoList &serviceFields)
{
    // Entries are added behind what the lists already hold, so a caller that wants this payment's
    // alone passes empty lists.
    visitData(
        xml, [&fields](const FieldShortInfo &entry) { fields.append(entry); },
        [&serviceFields](const FieldShortInfo &entry) { serviceFields.append(entry); });
}

void PaymentXml::dataFromXml(const QString &xml, FieldList &fields, FieldShortInfoList &serviceFields)
{
    visitData(
        xml,
        [&fields](const FieldShortInfo &entry) {
            // Field takes three of the four members; a caption stored with an entered field is
            // dropped here.
            Field field;
            field.name = entry.name;
            field.type = entry.type;
            field.value = entry.value;
            fields.append(field);
        },
        [&serviceFields](const FieldShortInfo &entry) { serviceFields.append(entry); });
}

QString PaymentXml::attributesToXml(const AttributeList &attributes)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("parameters"));
    document.appendChild(root);
    for (const Attribute &attribute : attributes) {
        QDomElement element = valueElement(document, QStringLiteral("parameter"), attribute.value);
        element.setAttribute(QStringLiteral("name"), attribute.name.trimmed());
        root.appendChild(element);
    }
    // An empty list gives a root without children, which attributesFromXml() reads back as an
    // empty list.
    return document.toString(indent);
}

AttributeList PaymentXml::attributesFromXml(const QString &xml)
{
    AttributeList attributes;
    QDomDocument document;
    // Searches every level below the root, unlike visitData(), which looks at direct children.
    const QDomNodeList parameters = rootOf(xml, document).elementsByTagName(QStringLiteral("parameter"));
    for (int i = 0; i < parameters.count(); ++i) {
        const QDomElement element = parameters.at(i).toElement();
        Attribute attribute;
        attribute.name = element.attribute(QStringLiteral("name")).trimmed();
        attribute.value = element.text().trimmed();
        attributes.append(attribute);
    }
    return attributes;
}
