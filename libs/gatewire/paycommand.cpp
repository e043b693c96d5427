#include "paycommand.h"

QDomElement PayCommand::getXML(QDomDocument& doc)
{
    QDomElement element = doc.createElement(QStringLiteral("pay"));
    if (async)
        element.setAttribute(QStringLiteral("async"), QStringLiteral("true"));
    else
        element.setAttribute(QStringLiteral("timeout"), QString::number(timeout));
    element.appendChild(payment.getXML(doc));
    return element;
}

QString PayCommand::getSign()
{
    return (async ? QStringLiteral("AsyncPay") : QStringLiteral("Pay")) + payment.getSign();
}
