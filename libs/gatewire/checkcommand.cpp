/*
 * Writes a check request through the shared payment order builder; async also changes the signed
 * prefix, the time-out does not.
 */
#include "checkcommand.h"

#include "commandxml_p.h"

QDomElement CheckCommand::getXML(QDomDocument& doc)
{
    return CommandXml::paymentOrder(doc, QStringLiteral("check"), async, timeout, payment.getXML(doc));
}

QString CheckCommand::getSign()
{
    return (async ? QStringLiteral("AsyncCheck") : QStringLiteral("Check")) + payment.getSign();
}
