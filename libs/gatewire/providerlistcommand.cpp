/*
 * Requests the provider catalogue, with the same logos text in the element's attribute and in the
 * sign text.
 */
#include "providerlistcommand.h"

#include "commandxml_p.h"

QDomElement ProviderListCommand::getXML(QDomDocument& doc)
{
    return CommandXml::elementWithAttribute(doc, QStringLiteral("provlist"), QStringLiteral("logos"),
                                            logos);
}

QString ProviderListCommand::getSign()
{
    return QStringLiteral("Provlist") + logos;
}
