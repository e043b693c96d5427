/*
 * Builds the payment list request as an XML element and as a sign text. Both skip the same unset
 * values, so a condition changed in one must change in the other.
 */
#include "getpaymentscommand.h"

QString GetPaymentsCommand::dateText() const
{
    // An invalid date gives empty text here, so it ends up the same as 1000-01-01.
    const QString text = date.toString(Qt::ISODate);
    return text == QLatin1String("1000-01-01") ? QString() : text;
}

QDomElement GetPaymentsCommand::getXML(QDomDocument& doc)
{
    QDomElement element = doc.createElement(QStringLiteral("payments"));
    if (!field.isEmpty())
        element.setAttribute(QStringLiteral("field"), field);
    const QString day = dateText();
    if (!day.isEmpty())
        element.setAttribute(QStringLiteral("date"), day);
    // Only -1 drops the attribute; the default 0 is sent as "0".
    if (from != -1)
        element.setAttribute(QStringLiteral("from"), QString::number(from));
    if (limit != -1)
        element.setAttribute(QStringLiteral("limit"), QString::number(limit));
    return element;
}

QString GetPaymentsCommand::getSign()
{
    QString sign = QStringLiteral("Payments") + field + dateText();
    if (from != -1)
        sign += QString::number(from);
    if (limit != -1)
        sign += QString::number(limit);
    return sign;
}
