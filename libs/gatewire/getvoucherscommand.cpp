/*
 * Asks for one provider's vouchers, using the same provider text for the element's attribute and
 * for the sign text.
 */
#include "getvoucherscommand.h"

#include "commandxml_p.h"

QDomElement GetVouchersCommand::getXML(QDomDocument& doc)
{
    return CommandXml::elementWithAttribute(doc, QStringLiteral("vouchers"), QStringLiteral("provider"),
                                            provider);
}

QString GetVouchersCommand::getSign()
{
    return QStringLiteral("Vouchers") + provider;
}
