/*
 * Asks for a transfer code to be sent again, with the same id text in the element's attribute and
 * in the sign text.
 */
#include "moneytransfercoderemindcommand.h"

#include "commandxml_p.h"

QDomElement MoneyTransferCodeRemindCommand::getXML(QDomDocument& doc)
{
    return CommandXml::elementWithAttribute(doc, QStringLiteral("moneyTransferCodeRemind"), QStringLiteral("id"),
                                            id);
}

QString MoneyTransferCodeRemindCommand::getSign()
{
    return QStringLiteral("MoneyTransferCodeRemind") + id;
}
