/*
 * Reads an identification reply into the fields still missing and the person's id. Each child of
 * "missingfields" goes through fieldFromDescriptor, which turns the tag name into the field type
 * and the attributes into captions, limits and entry rules. A reply may bring either part, both or
 * neither, and init returns true in each case.
 */
#include "identificationresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

namespace {

// A day.month.year entry for date fields that bring no pattern of their own.
const char DatePattern[] = "^[0-9]{2}.((0[1-9])|(1[012])).\\d{4}$";
const char DateMask[] = "00.00.0000;1;_";

// A node that is no element comes back as a field without a name, which parseFields drops, so no
// separate failure flag is needed.
Field fieldFromDescriptor(const QDomNode& node)
{
    Field field;
    if (!node.isElement())
        return field;

    const QDomElement element = node.toElement();
    field.name = element.attribute(QStringLiteral("id"));
    field.caption = element.attribute(QStringLiteral("title"));
    field.type = element.nodeName();
    field.regexp = element.attribute(QStringLiteral("regexp"));
    field.format = element.attribute(QStringLiteral("format"));
    // Only the text "false", in any letter case, makes the field required. A descriptor without
    // "optional" yields empty text here and so stays optional.
    field.required = element.attribute(QStringLiteral("optional")).toLower() == QLatin1String("false");
    field.minLength = toInteger(element.attribute(QStringLiteral("min")));
    field.maxLength = toInteger(element.attribute(QStringLiteral("max")));

    // The pattern and the mask are set as a pair: a date field without a regexp loses even a
    // format it sent, while one with its own regexp keeps both of its values.
    if (field.type == QLatin1String("date") && field.regexp.isEmpty()) {
        field.regexp = QString::fromLatin1(DatePattern);
        field.format = QString::fromLatin1(DateMask);
    }
    // Each choice keeps its key as the name and its text as the value; for example, an item with
    // key "1" and text "Passport" becomes the pair 1 and Passport.
    if (field.type == QLatin1String("list")) {
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!isElementNamed(child, QStringLiteral("item")))
                continue;
            Attribute variant;
            variant.name = attributeOrEmpty(child, QStringLiteral("key"));
            variant.value = child.toElement().text();
            field.variants.append(variant);
        }
    }
    return field;
}

} // namespace

bool IdentificationResult::init(const QDomNode& node)
{
    if (!isElementNamed(node, QStringLiteral("identification")))
        return true;
    // Children may come in any order; if "person" occurs twice, the later id replaces the earlier
    // one.
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString name = child.nodeName();
        if (name == QLatin1String("missingfields"))
            parseFields(child.childNodes());
        else if (name == QLatin1String("person"))
            personId = attributeOrEmpty(child, QStringLiteral("id"));
    }
    return true;
}

void IdentificationResult::parseFields(const QDomNodeList& nodes)
{
    for (int i = 0; i < nodes.count(); ++i) {
        const Field field = fieldFromDescriptor(nodes.at(i));
        if (!field.name.isEmpty())
            missingFields.addField(field);
    }
}

QString IdentificationResult::print(QString prefix)
{
    // The fields as a request would sign them: name and value of each field
    // that is required or filled.
    QString fields;
    for (const Field& field : missingFields) {
        if (field.required || !field.value.isEmpty())
            fields += field.name + field.value;
    }
    return prefix + QStringLiteral("<* IdentificationResult *>\n")
        + prefix + QStringLiteral("\txml='") + fields + QStringLiteral("'\n");
}
