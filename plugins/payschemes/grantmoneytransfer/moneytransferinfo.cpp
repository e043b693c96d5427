/*
 * Turns the XML of the gateway's find reply into plain transfer values. Parsing runs downwards:
 * the list reads each transfer, a transfer its recipient, and a recipient its attributes. Each
 * step first checks the element's name and leaves its object untouched on a mismatch, so a wrong
 * node yields default values rather than a failure. Amounts are first gathered as texts and judged
 * together at the end.
 */
#include "moneytransferinfo.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QStringList>

namespace {

// Only the node's name is lowered, so lowerName must be given in lower case: "moneyTransfer"
// matches "moneytransfer". A null node is no element and gives false.
bool isElementNamed(const QDomNode& node, QLatin1String lowerName)
{
    return node.isElement() && node.nodeName().toLower() == lowerName;
}

// Letter case is ignored; an empty or unknown code becomes Other.
int toStatus(const QString& code)
{
    const QString key = code.toLower();
    if (key == QLatin1String("blocked"))
        return MoneyTransferInfo::Blocked;
    if (key == QLatin1String("created"))
        return MoneyTransferInfo::Created;
    if (key == QLatin1String("error"))
        return MoneyTransferInfo::Error;
    if (key == QLatin1String("processing"))
        return MoneyTransferInfo::Processing;
    return MoneyTransferInfo::Other;
}

} // namespace

void MoneyTransferAttribute::parseTransferAttribute(const QDomNode& node)
{
    if (!isElementNamed(node, QLatin1String("attribute")))
        return;
    const QDomElement element = node.toElement();
    type = element.attribute(QStringLiteral("type"));
    value = element.attribute(QStringLiteral("value"));
    title = element.attribute(QStringLiteral("title"));
}

void MoneyTransferRecipient::parseRecipient(const QDomNode& node)
{
    if (!isElementNamed(node, QLatin1String("recipient")))
        return;
    const QDomElement element = node.toElement();
    // XML attribute names are matched with their letter case, so "Fname" is found and "fname" is
    // not. A missing one gives an empty string, which replaces the earlier value.
    fname = element.attribute(QStringLiteral("Fname"));
    mname = element.attribute(QStringLiteral("Mname"));
    lname = element.attribute(QStringLiteral("Lname"));
    birthday = element.attribute(QStringLiteral("Birthday"));

    attributes.clear();
    const QDomNodeList found = element.elementsByTagName(QStringLiteral("attribute"));
    for (int i = 0; i < found.size(); ++i) {
        MoneyTransferAttribute attribute;
        attribute.parseTransferAttribute(found.at(i));
        attributes << attribute;
    }
}

// Callers use the value of the result without a check: with no match it is simply empty.
MoneyTransferAttribute findAttributeByType(const MoneyTransferRecipient& recipient, QString type)
{
    for (const MoneyTransferAttribute& attribute : recipient.attributes) {
        if (attribute.type.compare(type, Qt::CaseInsensitive) == 0)
            return attribute;
    }
    return MoneyTransferAttribute();
}

void MoneyTransferInfo::parseMoneyTransfer(const QDomNode& node)
{
    if (!isElementNamed(node, QLatin1String("moneytransfer")))
        return;
    const QDomElement element = node.toElement();
    id = element.attribute(QStringLiteral("id"));
    status = toStatus(element.attribute(QStringLiteral("code")));

    QStringList amounts;
    QStringList fees;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (isElementNamed(child, QLatin1String("amount"))) {
            const QDomElement amountElement = child.toElement();
            bool ok = false;
            // A missing or non-numeric currency, such as "RUB", gives 0. The default 643 survives
            // only when the transfer has no "amount" child.
            currency = amountElement.attribute(QStringLiteral("currency")).toInt(&ok, 10);
            if (!ok)
                currency = 0;
            // An absent fee adds nothing, while an empty one is still gathered and read with the
            // others.
            if (amountElement.hasAttribute(QStringLiteral("fee")))
                fees << amountElement.attribute(QStringLiteral("fee"));
            amounts << amountElement.text();
        } else if (isElementNamed(child, QLatin1String("recipient"))) {
            recipient.parseRecipient(child);
        }
    }
    // Two amounts that disagree are no amount: neither may decide alone.
    amount = GatewayAmount::read(amounts);
    fee = GatewayAmount::read(fees);
}

void MoneyTransferList::parseMoneyTransferList(const QString& xml)
{
    // Clearing comes before parsing, so a broken reply leaves no transfers of an earlier search
    // behind.
    clear();
    QDomDocument document;
    if (!document.setContent(xml))
        return;
    const QDomElement root = document.documentElement();
    if (!isElementNamed(root, QLatin1String("moneytransfers")))
        return;
    // The search covers every depth below the root and matches this spelling exactly, unlike the
    // root's own name.
    const QDomNodeList found = root.elementsByTagName(QStringLiteral("moneyTransfer"));
    for (int i = 0; i < found.size(); ++i) {
        MoneyTransferInfo transfer;
        transfer.parseMoneyTransfer(found.at(i));
        append(transfer);
    }
}
