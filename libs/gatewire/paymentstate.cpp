#include "paymentstate.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

PaymentState::PaymentState()
{
    reset();
}

void PaymentState::reset()
{
    description.clear();
    code = PaymentStateCode::PsUndefined;
    type = PaymentStateType::Undefined;
    date = QDateTime::currentDateTime();
}

bool PaymentState::init(QDomNode node)
{
    reset();

    if (!isElementNamed(node, QStringLiteral("state")))
        return false;
    const QDomElement element = node.toElement();
    description = element.text();

    bool complete = true;
    if (element.hasAttribute(QStringLiteral("code")))
        code = PaymentStateCode::fromKey(keyText(element.attribute(QStringLiteral("code"))));
    else
        complete = false;
    if (element.hasAttribute(QStringLiteral("type")))
        type = PaymentStateType::fromKey(keyText(element.attribute(QStringLiteral("type"))));
    else
        complete = false;

    if (!element.hasAttribute(QStringLiteral("date")))
        return false;
    date = QDateTime::fromString(element.attribute(QStringLiteral("date")), Qt::ISODate);
    return complete;
}

QString PaymentState::print(QString prefix)
{
    return prefix + QStringLiteral("<* PaymentState *>\n")
        + prefix + QStringLiteral("\tcode='%1'  type='%2'  date=%3  descr='%4'\n")
                       .arg(PaymentStateCode::toKey(code), PaymentStateType::toKey(type),
                            date.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), description);
}
