/*
 * Reads the result code of a "disposablecode" reply and prints it by its key. A new object holds
 * RequestError until init has read a reply.
 */
#include "disposablecoderesult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

DisposableCodeResult::DisposableCodeResult()
    : code(DisposableCodeResultCode::RequestError)
{
}

bool DisposableCodeResult::init(const QDomNode& node)
{
    // An element of another name leaves the code as it was, so the return value must be checked.
    if (!isElementNamed(node, QStringLiteral("disposablecode")))
        return false;
    code = DisposableCodeResultCode::RequestError;
    code = DisposableCodeResultCode::fromKey(keyText(attributeOrEmpty(node, QStringLiteral("code"))));
    return true;
}

QString DisposableCodeResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* DisposableCodeResult *>\n")
        + prefix + QStringLiteral("\tresult code='") + DisposableCodeResultCode::toKey(code) + QStringLiteral("'\n");
}
