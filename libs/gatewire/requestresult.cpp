/*
 * Reads the overall verdict of a reply, either from a ready node or by parsing the reply text and
 * finding the element in it. Until something is read the state is a fatal network error.
 */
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
    // Reset first because readResultElement keeps the code it is given when the attribute is
    // missing.
    code = RequestResultCode::NetworkError;
    return readResultElement<RequestResultCode>(node, description, code, fatal);
}

bool RequestResult::initFromReply(QString reply)
{
    QDomDocument document;
    if (!readDocument(reply, document))
        return false;
    const QDomElement root = document.documentElement();
    if (!isElementNamed(root, QStringLiteral("response")))
        return false;
    // Looks at direct children of the root only, and the first "result" decides the outcome.
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (isElementNamed(child, QStringLiteral("result")))
            return initFromNode(child);
    }
    return false;
}

QString RequestResult::print(QString prefix)
{
    return printResult(prefix, QStringLiteral("RequestResult"), RequestResultCode::toKey(code), fatal, description);
}
