#include "disposablecoderesult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

namespace {
const DisposableCodeResultCode::CodeId StartingCode = static_cast<DisposableCodeResultCode::CodeId>(3);
}

DisposableCodeResult::DisposableCodeResult()
    : code(StartingCode)
{
}

bool DisposableCodeResult::init(const QDomNode& node)
{
    if (!isElementNamed(node, QStringLiteral("disposablecode")))
        return false;
    code = StartingCode;
    code = enumFromKey<DisposableCodeResultCode::CodeId>(attributeOrEmpty(node, QStringLiteral("code")));
    return true;
}

QString DisposableCodeResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* DisposableCodeResult *>\n")
        + prefix + QStringLiteral("\tresult code='") + enumKey(code) + QStringLiteral("'\n");
}
