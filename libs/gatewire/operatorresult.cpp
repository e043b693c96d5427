/*
 * Reads the operator's names from the element's own attributes and the balance from an element
 * below it. The names are stored even when the result is false.
 */
#include "operatorresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

bool OperatorResult::init(const QDomNode& node)
{
    dealer.clear();
    point.clear();
    user.clear();

    if (!isElementNamed(node, QStringLiteral("operator")))
        return false;
    const QDomElement element = node.toElement();

    bool complete = true;
    // A missing name does not end the reading, so the other names and the balance are still
    // filled.
    const auto read = [&](const QString& name, QString& field) {
        if (element.hasAttribute(name))
            field = element.attribute(name);
        else
            complete = false;
    };
    read(QStringLiteral("dealer"), dealer);
    read(QStringLiteral("point"), point);
    read(QStringLiteral("name"), user);

    const QDomElement balanceElement = firstDescendantElement(element, QStringLiteral("balance"));
    // The balance is mandatory: without it the result is false even when all three names came.
    if (balanceElement.isNull() || !balance.init(balanceElement))
        return false;
    return complete;
}

QString OperatorResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* OperatorResult *>\n")
        + prefix + QStringLiteral("\t dealer=%1  point=%2  user=%3\n").arg(dealer, point, user)
        + balance.print(prefix + QStringLiteral("\t\t"));
}
