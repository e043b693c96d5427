/*
 * Holds the verdict on one payment, leaving its reading and printing to the shared reply helpers.
 */
#include "paymentresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

// fatal starts as true, so a verdict that was never read is marked fatal.
PaymentResult::PaymentResult()
    : code(PaymentResultCode::Undefined)
    , fatal(true)
{
}

bool PaymentResult::init(QDomNode node)
{
    return readResultElement<PaymentResultCode>(node, description, code, fatal);
}

QString PaymentResult::print(QString prefix)
{
    return printResult(prefix, QStringLiteral("PaymentResultTag"), PaymentResultCode::toKey(code), fatal, description);
}
