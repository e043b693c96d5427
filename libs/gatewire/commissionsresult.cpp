/*
 * Reads the commissions reply into a list and prints it one line per entry. init works through the
 * entries while letting pending events run, so other code can see this object before the reading
 * is done.
 */
#include "commissionsresult.h"
#include "replyparsing_p.h"

#include <QCoreApplication>

using namespace ReplyParsing;

bool CommissionsResult::init(const QDomNode& node)
{
    // Emptied before the root is tested, so a refused reply leaves no old commissions, and code
    // run during the loop finds an empty list.
    commissions.clear();
    if (!isElementNamed(node, QStringLiteral("comissions")))
        return false;

    // Slots run between entries may reach this object again; the list is
    // built aside and published whole.
    CommissionList parsed;
    for (const QDomElement& element : descendantElements(node, QStringLiteral("commission"))) {
        // Only the presence of the four attributes is tested: an entry with an empty "min" is
        // still taken.
        if (element.hasAttribute(QStringLiteral("provider")) && element.hasAttribute(QStringLiteral("percent"))
            && element.hasAttribute(QStringLiteral("min")) && element.hasAttribute(QStringLiteral("fix"))) {
            Commission commission;
            commission.providerId = element.attribute(QStringLiteral("provider"));
            commission.percent = toNumber(element.attribute(QStringLiteral("percent")));
            commission.min = toNumber(element.attribute(QStringLiteral("min")));
            commission.fix = toNumber(element.attribute(QStringLiteral("fix")));
            parsed.append(commission);
        }
        // Runs for dropped entries too. Whatever is handled here must not delete this object,
        // which is written to after the loop.
        QCoreApplication::processEvents();
    }
    commissions = parsed;
    return true;
}

QString CommissionsResult::print(QString prefix)
{
    QString text = prefix + QStringLiteral("<* CommissionsResult *>\n");
    // Numbers show up to six significant digits: 1234567 prints as 1.23457e+06.
    for (const Commission& commission : commissions)
        text += prefix + QStringLiteral("\tprovider='%1'  percent=%2 %  min=%3 fix=%4\n")
                             .arg(commission.providerId, QString::number(commission.percent, 'g'),
                                  QString::number(commission.min, 'g'), QString::number(commission.fix, 'g'));
    return text;
}
