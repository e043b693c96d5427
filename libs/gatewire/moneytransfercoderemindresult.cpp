/*
 * Succeeds on the element name alone. No attribute or text is read, so print has only a heading to
 * show.
 */
#include "moneytransfercoderemindresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

bool MoneyTransferCodeRemindResult::init(const QDomNode& node)
{
    return isElementNamed(node, QStringLiteral("moneytransfercoderemind"));
}

QString MoneyTransferCodeRemindResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* MoneyTransferCodeRemindResult *>\n");
}
