/*
 * Wraps the payment's own XML in a status element and prefixes its signature text with "Status".
 */
#include "statuscommand.h"

QDomElement StatusCommand::getXML(QDomDocument& doc)
{
    QDomElement element = doc.createElement(QStringLiteral("status"));
    element.appendChild(payment.getXML(doc));
    return element;
}

QString StatusCommand::getSign()
{
    return QStringLiteral("Status") + payment.getSign();
}
