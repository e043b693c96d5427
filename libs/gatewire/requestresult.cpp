#include "requestresult.h"
#include "replyparsing_p.h"

#include <QDomDocument>

using namespace ReplyParsing;

RequestResult::RequestResult()
    : code(RequestResultCode::NetworkError)
    , fatal(true)
{
}

bool RequestResult::initFromNode(QDomNode node)
{
    description.clear();
    code = RequestResultCode::NetworkError;
    fatal = true;

    if (!isElementNamed(node, QStringLiteral("result")))
        return false;
    const QDomElement element = node.toElement();
    description = element.text();

    const bool codeMissing = !element.hasAttribute(QStringLiteral("code"));
    if (!codeMissing)
        code = RequestResultCode::fromKey(keyText(element.attribute(QStringLiteral("code"))));

    if (!element.hasAttribute(QStringLiteral("fatal")))
        return false;
    fatal = element.attribute(QStringLiteral("fatal")).toLower() == QLatin1String("true");
    return !codeMissing;
}

bool RequestResult::initFromReply(QString reply)
{
    QDomDocument document;
    if (!readDocument(reply, document))
        return false;
    const QDomElement root = document.documentElement();
    if (!isElementNamed(root, QStringLiteral("response")))
        return false;
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (isElementNamed(child, QStringLiteral("result")))
            return initFromNode(child);
    }
    return false;
}

QString RequestResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* RequestResult *>\n")
        + prefix + QStringLiteral("\tcode='%1' fatal='%2' decript='%3'\n")
                       .arg(RequestResultCode::toKey(code), fatal ? QStringLiteral("true") : QStringLiteral("false"),
                            description);
}
