/*
 * Gives the receipt as an element and as a sign text. The element is returned even with no
 * attributes, and a null date adds nothing to either form.
 */
#include "paymentreceipt.h"

QDomElement PaymentReceipt::getXML(QDomDocument& doc) const
{
    QDomElement element = doc.createElement(QStringLiteral("receipt"));
    if (!date.isNull())
        element.setAttribute(QStringLiteral("date"), date.toString(Qt::ISODate));
    if (!number.isEmpty())
        element.setAttribute(QStringLiteral("number"), number);
    return element;
}

QString PaymentReceipt::getSign() const
{
    return (date.isNull() ? QString() : date.toString(Qt::ISODate)) + number;
}
