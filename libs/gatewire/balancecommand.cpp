#include "balancecommand.h"

QDomElement BalanceCommand::getXML(QDomDocument& doc)
{
    return doc.createElement(QStringLiteral("balance"));
}

QString BalanceCommand::getSign()
{
    return QStringLiteral("Balance");
}
