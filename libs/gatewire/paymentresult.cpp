#include "paymentresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

PaymentResult::PaymentResult()
    : code(PaymentResultCode::Undefined)
    , fatal(true)
{
}

bool PaymentResult::init(QDomNode node)
{
    description.clear();
    fatal = true;

    if (!isElementNamed(node, QStringLiteral("result")))
        return false;
    const QDomElement element = node.toElement();
    description = element.text();

    const bool codeMissing = !element.hasAttribute(QStringLiteral("code"));
    if (!codeMissing)
        code = PaymentResultCode::fromKey(keyText(element.attribute(QStringLiteral("code"))));

    if (!element.hasAttribute(QStringLiteral("fatal")))
        return false;
    fatal = element.attribute(QStringLiteral("fatal")).toLower() == QLatin1String("true");
    return !codeMissing;
}

QString PaymentResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* PaymentResultTag *>\n")
        + prefix + QStringLiteral("\tcode='%1' fatal='%2' decript='%3'\n")
                       .arg(PaymentResultCode::toKey(code), fatal ? QStringLiteral("true") : QStringLiteral("false"),
                            description);
}
