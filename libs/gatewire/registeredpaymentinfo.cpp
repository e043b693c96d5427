/*
 * Writes a payment's two ids as an element and as sign text. The ids are joined without a
 * separator: 12 and 34 give "1234".
 */
#include "registeredpaymentinfo.h"

QDomElement RegisteredPaymentInfo::getXML(QDomDocument& doc) const
{
    QDomElement element = doc.createElement(QStringLiteral("payment"));
    element.setAttribute(QStringLiteral("id"), QString::number(id));
    element.setAttribute(QStringLiteral("pt_id"), QString::number(ptId));
    return element;
}

QString RegisteredPaymentInfo::getSign() const
{
    return QString::number(id) + QString::number(ptId);
}
