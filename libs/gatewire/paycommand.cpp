/*
 * Turns a registered payment into a "pay" order; async selects the sign prefix, AsyncPay or Pay.
 */
#include "paycommand.h"

#include "commandxml_p.h"

QDomElement PayCommand::getXML(QDomDocument& doc)
{
    return CommandXml::paymentOrder(doc, QStringLiteral("pay"), async, timeout, payment.getXML(doc));
}

QString PayCommand::getSign()
{
    return (async ? QStringLiteral("AsyncPay") : QStringLiteral("Pay")) + payment.getSign();
}
