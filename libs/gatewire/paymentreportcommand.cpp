/*
 * Requests one day's report, taking the date and the details for both the element and the sign
 * text from the same source.
 */
#include "paymentreportcommand.h"

#include <common/utillity.h>

namespace {
// Shared by getXML and getSign, so the details sent and signed cannot drift apart.
const QString Details = QStringLiteral("provider");
}

// The day with the point's time zone appended.
QString PaymentReportCommand::dateText() const
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + Utillity::getTimeZone();
}

QDomElement PaymentReportCommand::getXML(QDomDocument& doc)
{
    QDomElement element = doc.createElement(QStringLiteral("report"));
    element.setAttribute(QStringLiteral("date"), dateText());
    element.setAttribute(QStringLiteral("details"), Details);
    return element;
}

QString PaymentReportCommand::getSign()
{
    return QStringLiteral("Report") + dateText() + Details;
}
