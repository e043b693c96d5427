/*
 * Reads a payment's state from a "state" element, putting starting values in place first and then
 * overwriting them with what the element gives. A missing attribute makes the result false, but
 * the values that were present stay stored.
 */
#include "paymentstate.h"
#include "replyparsing_p.h"

#include <common/clock.h>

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
    date = Clock::now();
}

bool PaymentState::init(QDomNode node)
{
    // Reset before the name check, so a wrong node leaves nothing of an earlier state.
    description.clear();
    code = PaymentStateCode::PsUndefined;
    type = PaymentStateType::Undefined;
    const bool named = isElementNamed(node, QStringLiteral("state"));
    // For a node that is no element this is a null element, on which hasAttribute is simply false,
    // so the conversion can come before the name test.
    const QDomElement element = node.toElement();
    // The clock is read only for a state that gives no date: a batch
    // answer's hundreds of states would read it for nothing.
    if (!named || !element.hasAttribute(QStringLiteral("date")))
        date = Clock::now();
    if (!named)
        return false;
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

    // Returning here keeps the clock time set above; the code and type are already stored.
    if (!element.hasAttribute(QStringLiteral("date")))
        return false;
    // Only the attribute's presence counts for the result: text that is no ISO date gives an
    // invalid date without making it false.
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
