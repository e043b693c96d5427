#pragma once

#include <common/attribute.h>
#include <common/fieldlist.h>
#include <common/fieldshortinfo.h>

#include <QString>

// The two XML texts a payment row keeps: `data` (the entered fields and the
// service fields) and `attributes` (the gateway's result parameters).
// Written without a declaration, indented by one space per level.
class PaymentXml
{
public:
    // <data><field name type>value</field>...<service_field name type
    // caption>value</service_field>...</data>; names and values trimmed.
    static QString dataToXml(const FieldList &fields, const FieldShortInfoList &serviceFields);
    // Appends one entry per direct child "field" and "service_field" of the
    // root, as stored (nothing trimmed); other children are passed over.
    // Text that does not parse appends nothing.
    static void dataFromXml(const QString &xml, FieldShortInfoList &fields, FieldShortInfoList &serviceFields);
    // The same with the entered fields as `Field`s: name, type and value set,
    // every other member at its default.
    static void dataFromXml(const QString &xml, FieldList &fields, FieldShortInfoList &serviceFields);

    // <parameters><parameter name>value</parameter>...</parameters>.
    static QString attributesToXml(const AttributeList &attributes);
    // Every "parameter" element below the root, in document order, name and
    // value trimmed; an empty list for text that does not parse.
    static AttributeList attributesFromXml(const QString &xml);
};
