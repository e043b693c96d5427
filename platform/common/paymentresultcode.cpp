/*
 * Turns result codes into key text and back through the EnumKeys templates, which work from the
 * enum type alone, and gives each code a translated sentence for people to read. The conversions
 * and the sentences are independent: a new code needs its own case here, or it is described as
 * unknown.
 */
#include <common/paymentresultcode.h>

#include <common/enumkeys.h>

#include <QCoreApplication>

QString PaymentResultCode::toKey(CodeId code)
{
    return EnumKeys::key(code);
}

PaymentResultCode::CodeId PaymentResultCode::fromKey(const QString &key)
{
    return EnumKeys::fromKey<CodeId>(key);
}

PaymentResultCode::CodeId PaymentResultCode::fromNumber(int number)
{
    return EnumKeys::fromNumber<CodeId>(number);
}

QString PaymentResultCode::getCodeDescription(CodeId code)
{
    // There is no default branch, so a compiler that checks enum switches can report a code left
    // without a sentence.
    switch (code) {
    case Success:
        // Context and sentence stay literals in each call because lupdate collects them from the
        // source text; a sentence passed in a variable would not reach the translation files.
        return QCoreApplication::translate("PaymentResultCode", "Payment accepted");
    case ProviderNotFound:
        return QCoreApplication::translate("PaymentResultCode", "Provider not found");
    case WrongAccount:
        return QCoreApplication::translate("PaymentResultCode", "Wrong account or payment details");
    case AmountOutOfLimits:
        return QCoreApplication::translate("PaymentResultCode", "The amount is outside the provider's limits");
    case NotEnoughMoney:
        return QCoreApplication::translate("PaymentResultCode", "Not enough money on the balance");
    case ProviderDisabled:
        return QCoreApplication::translate("PaymentResultCode", "Payments to this provider are disabled");
    case WrongCommission:
        return QCoreApplication::translate("PaymentResultCode", "The commission does not match the gateway's");
    case InProcess:
        return QCoreApplication::translate("PaymentResultCode", "The payment is being processed");
    case WaitingForProvider:
        return QCoreApplication::translate("PaymentResultCode", "The payment waits for the provider's answer");
    case TemporaryError:
        return QCoreApplication::translate("PaymentResultCode", "Temporary error, the payment will be sent again");
    case RequestFailed:
        return QCoreApplication::translate("PaymentResultCode", "The request for the payment failed");
    case GatewayUnreachable:
        return QCoreApplication::translate("PaymentResultCode",
                                           "The gateway cannot be reached, the payment will be sent when it answers");
    case Undefined:
        break;
    }
    // Reached by Undefined and by a value cast from a number that no enumerator has, so the caller
    // gets a sentence, not an empty string.
    return QCoreApplication::translate("PaymentResultCode", "Unknown payment result");
}
