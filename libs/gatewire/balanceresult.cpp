#include "balanceresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

bool BalanceResult::init(const QDomNode& node)
{
    over = 0;
    balance = 0;
    currencyId = 0;

    if (!isElementNamed(node, QStringLiteral("balance")))
        return false;
    const QDomElement element = node.toElement();
    balance = toNumber(element.text());

    const bool overPresent = element.hasAttribute(QStringLiteral("over"));
    if (overPresent)
        over = toNumber(element.attribute(QStringLiteral("over")));
    if (!element.hasAttribute(QStringLiteral("currency_id")))
        return false;
    currencyId = toInteger(element.attribute(QStringLiteral("currency_id")));
    return overPresent;
}

QString BalanceResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* BalanceResult *>\n")
        + prefix + QStringLiteral("\tover=%1  currencyId=%2 balance=%3\n")
                       .arg(QString::number(over, 'f', 2), QString::number(currencyId),
                            QString::number(balance, 'f', 2));
}
