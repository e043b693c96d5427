/*
 * Describes a new payment as an XML element and as a sign text, each including the receipt and the
 * provider fields.
 */
#include "paymentinfo.h"

#include "commandxml_p.h"

#include <common/utillity.h>

QDomElement PaymentInfo::getXML(QDomDocument& doc) const
{
    QDomElement element = doc.createElement(QStringLiteral("payment"));
    element.setAttribute(QStringLiteral("id"), QString::number(id));
    element.setAttribute(QStringLiteral("provider"), provider);
    element.setAttribute(QStringLiteral("amount"), Utillity::toPlainAmountText(amount));
    // With amount 100 and commission 5, the user amount is 105.
    element.setAttribute(QStringLiteral("user_amount"), Utillity::toPlainAmountText(amount + commission));
    element.appendChild(receipt.getXML(doc));
    CommandXml::appendFields(doc, element, fields);
    return element;
}

// The parts follow the order in which getXML adds them, with both amounts passing through the same
// formatter.
QString PaymentInfo::getSign() const
{
    return QString::number(id) + provider + Utillity::toPlainAmountText(amount)
        + Utillity::toPlainAmountText(amount + commission) + receipt.getSign()
        + CommandXml::fieldsSign(fields);
}
