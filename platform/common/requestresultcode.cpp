/*
 * Converts gateway outcomes to key text and back, reads them from numbers, and words them for the
 * operator. The three conversions only pass the enum type on to EnumKeys, so no table of keys is
 * kept here. The messages are the one part written out code by code, and they follow the language
 * of the installed translator at the time of the call.
 */
#include <common/requestresultcode.h>

#include <common/enumkeys.h>

#include <QCoreApplication>

QString RequestResultCode::toKey(CodeId code)
{
    return EnumKeys::key(code);
}

RequestResultCode::CodeId RequestResultCode::fromKey(const QString &key)
{
    return EnumKeys::fromKey<CodeId>(key);
}

RequestResultCode::CodeId RequestResultCode::fromNumber(int number)
{
    return EnumKeys::fromNumber<CodeId>(number);
}

QString RequestResultCode::getCodeDescription(CodeId code)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point at
    // a code added without a message. Context and texts stay literals because lupdate collects
    // them from the source.
    switch (code) {
    case Success:
        return QCoreApplication::translate("RequestResultCode", "No error");
    case WrongSignature:
        return QCoreApplication::translate("RequestResultCode", "The request signature is not valid");
    case AuthorizationError:
        // The gateway gives it to every operator it does not authorize,
        // whatever the cause.
        return QCoreApplication::translate("RequestResultCode", "Authorization refused: wrong login, password or "
                                                                "point, or the operator is blocked");
    case AccessDenied:
        return QCoreApplication::translate("RequestResultCode", "Access denied for this operator or point");
    case WrongRequest:
        return QCoreApplication::translate("RequestResultCode", "The gateway could not read the request");
    case UnsupportedClient:
        return QCoreApplication::translate("RequestResultCode", "This program version is no longer supported");
    case ServerError:
        return QCoreApplication::translate("RequestResultCode", "Internal error of the gateway");
    case NeedDisposableCode:
        return QCoreApplication::translate("RequestResultCode", "A one-time password is required");
    case NetworkError:
        return QCoreApplication::translate("RequestResultCode", "The request did not reach the gateway or its answer could not be read");
    case TemporaryError:
        return QCoreApplication::translate("RequestResultCode", "Temporary error, try again later");
    // Leaves the switch to share the last return with any number cast to CodeId that matches no
    // label, so a text comes back for every value.
    case UnknownError:
        break;
    }
    return QCoreApplication::translate("RequestResultCode", "Unknown gateway error");
}
