/*
 * Writes a transfer search as one attribute; the signed text takes the search text as it stands,
 * after a fixed word.
 */
#include "findmoneytransfercommand.h"

#include "commandxml_p.h"

QDomElement FindMoneyTransferCommand::getXML(QDomDocument& doc)
{
    return CommandXml::elementWithAttribute(doc, QStringLiteral("moneyTransfers"), QStringLiteral("search"),
                                            search);
}

QString FindMoneyTransferCommand::getSign()
{
    return QStringLiteral("MoneyTransfers") + search;
}
