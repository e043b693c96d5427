/*
 * Keeps a reply of found transfers as XML text without reading into it; print shows that text
 * whole.
 */
#include "findmoneytransferresult.h"
#include "replyparsing_p.h"

#include <QTextStream>

using namespace ReplyParsing;

bool FindMoneyTransferResult::init(const QDomNode& node)
{
    if (!isElementNamed(node, QStringLiteral("moneytransfers")))
        return false;
    // Written to a local string first, so xml changes only once the element is complete.
    QString text;
    QTextStream stream(&text);
    node.save(stream, 0);
    stream.flush();
    xml = text;
    return true;
}

QString FindMoneyTransferResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* FindMoneyTransferResult *>\n")
        + prefix + QStringLiteral("\txml='") + xml + QStringLiteral("'\n");
}
