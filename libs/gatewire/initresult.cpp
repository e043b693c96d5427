/*
 * Reads the init reply in one pass over the element's children. A missing attribute does not stop
 * the pass; it only lowers the result, so a caller that gets false can still use the values that
 * were found. The balance is handed to its own reader.
 */
#include "initresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

bool InitResult::init(const QDomNode& node)
{
    // Cleared before the name check, so a node of another name leaves no names, contacts or
    // numbers from an earlier reply.
    dealerName.clear();
    pointName.clear();
    userName.clear();
    phone.clear();
    email.clear();
    userId = 0;
    maxId = 0;

    if (!isElementNamed(node, QStringLiteral("init")))
        return false;

    // This only ever goes from true to false, so one gap anywhere decides the result.
    bool complete = true;
    // An attribute that is present but empty counts as read; only its absence marks the reply
    // incomplete.
    const auto read = [&](const QDomElement& element, const QString& name, QString& field) {
        if (element.hasAttribute(name))
            field = element.attribute(name);
        else
            complete = false;
    };

    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QDomElement element = child.toElement();
        const QString name = lowerName(child);
        // Attributes are checked only on elements that did arrive, so an "init" element without
        // children returns true with empty names.
        if (name == QLatin1String("agent")) {
            read(element, QStringLiteral("name"), dealerName);
        } else if (name == QLatin1String("person")) {
            read(element, QStringLiteral("name"), userName);
            if (element.hasAttribute(QStringLiteral("id")))
                userId = toInteger(element.attribute(QStringLiteral("id")));
            else
                complete = false;
            // The point, contacts and highest number are looked for only inside "person"; the same
            // elements directly under "init" are passed over.
            for (QDomNode inner = element.firstChild(); !inner.isNull(); inner = inner.nextSibling()) {
                if (!inner.isElement())
                    continue;
                const QDomElement innerElement = inner.toElement();
                const QString innerName = lowerName(inner);
                if (innerName == QLatin1String("point")) {
                    pointName = innerElement.text();
                } else if (innerName == QLatin1String("contacts")) {
                    read(innerElement, QStringLiteral("phone"), phone);
                    read(innerElement, QStringLiteral("email"), email);
                } else if (innerName == QLatin1String("maxid")) {
                    maxId = toLongInteger(innerElement.text());
                }
            }
        } else if (name == QLatin1String("balance")) {
            if (!balance.init(element))
                complete = false;
        }
    }
    return complete;
}

QString InitResult::print(QString prefix)
{
    // The user id is turned into text first so that all six values go into one arg call. That call
    // substitutes them in a single pass, and a "%1" inside a name is left as it is.
    return prefix + QStringLiteral("<* InitResult *>\n")
        + prefix + QStringLiteral("\t dealerName=%1  pointName=%2  userName=%3  userId=%4  phone=%5  email=%6\n")
                       .arg(dealerName, pointName, userName, QString::number(userId), phone, email)
        + balance.print(prefix + QStringLiteral("\t\t"));
}
