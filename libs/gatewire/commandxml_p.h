#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

class FieldList;

// What the request commands share in building their elements and signed
// texts.
namespace CommandXml {

// An element with one attribute, present even when the value is empty.
QDomElement elementWithAttribute(QDomDocument& doc, const QString& name,
                                 const QString& attribute, const QString& value);

// A payment order's element with the payment inside: async="true" when the
// answer is to come later, else the time-out the gateway may take.
QDomElement paymentOrder(QDomDocument& doc, const QString& name, bool async, int timeout,
                         const QDomElement& payment);

// The fields that go out (required or filled), each as a "field" element
// appended to parent. An image field carries its file as Base64.
void appendFields(QDomDocument& doc, QDomElement& parent, const FieldList& fields);
// The same fields as signed text: each name followed by its value.
QString fieldsSign(const FieldList& fields);

} // namespace CommandXml
