/*
 * Wraps the entered fields in a "person" element inside "identification". The sign text is built
 * from the same list, so the fields must not change between the two calls.
 */
#include "identificationcommand.h"

#include "commandxml_p.h"

QDomElement IdentificationCommand::getXML(QDomDocument& doc)
{
    QDomElement element = doc.createElement(QStringLiteral("identification"));
    QDomElement person = doc.createElement(QStringLiteral("person"));
    CommandXml::appendFields(doc, person, fields);
    element.appendChild(person);
    return element;
}

QString IdentificationCommand::getSign()
{
    return QStringLiteral("Identification") + CommandXml::fieldsSign(fields);
}
