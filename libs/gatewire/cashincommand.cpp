/*
 * Writes a cash-in request around one payment; the signed text covers the payment but not the
 * time-out.
 */
#include "cashincommand.h"

QDomElement CashinCommand::getXML(QDomDocument& doc)
{
    QDomElement element = doc.createElement(QStringLiteral("cashin"));
    if (timeout > 0)
        element.setAttribute(QStringLiteral("timeout"), QString::number(timeout));
    element.appendChild(payment.getXML(doc));
    return element;
}

QString CashinCommand::getSign()
{
    return QStringLiteral("Cashin") + payment.getSign();
}
