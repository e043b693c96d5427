/*
 * Takes the number from the text of a "maxid" element. Any other node returns false and leaves
 * maxId as it was.
 */
#include "maxidresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

bool MaxIdResult::init(const QDomNode& node)
{
    if (!isElementNamed(node, QStringLiteral("maxid")))
        return false;
    maxId = toLongInteger(node.toElement().text());
    return true;
}

QString MaxIdResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* MaxIdResult *>\n")
        + prefix + QStringLiteral("\tmaxId=") + QString::number(maxId) + QLatin1Char('\n');
}
