/*
 * Writes a person search as one attribute; the signed text is a fixed word followed by the same
 * phone text.
 */
#include "findpersoncommand.h"

#include "commandxml_p.h"

QDomElement FindPersonCommand::getXML(QDomDocument& doc)
{
    return CommandXml::elementWithAttribute(doc, QStringLiteral("findperson"), QStringLiteral("phone"),
                                            phone);
}

QString FindPersonCommand::getSign()
{
    return QStringLiteral("FindPerson") + phone;
}
