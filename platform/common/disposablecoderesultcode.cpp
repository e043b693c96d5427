/*
 * Converts one-time code results between enumerator, key text and number, and words them for the
 * operator. The conversions go through EnumKeys, which reads the enumeration's meta-object, so an
 * enumerator's spelling is also its key.
 */
#include <common/disposablecoderesultcode.h>

#include <common/enumkeys.h>

#include <QCoreApplication>

QString DisposableCodeResultCode::toKey(CodeId code)
{
    return EnumKeys::key(code);
}

DisposableCodeResultCode::CodeId DisposableCodeResultCode::fromKey(const QString &key)
{
    return EnumKeys::fromKey<CodeId>(key);
}

DisposableCodeResultCode::CodeId DisposableCodeResultCode::fromNumber(int number)
{
    // 2 gives TooManyRequests, while 7 names no enumerator and gives Unknown.
    return EnumKeys::fromNumber<CodeId>(number);
}

QString DisposableCodeResultCode::getCodeDescription(CodeId code)
{
    switch (code) {
    case CodeRequested:
        return QCoreApplication::translate("DisposableCodeResultCode", "A one-time password has been sent");
    case NoPhoneNumber:
        return QCoreApplication::translate("DisposableCodeResultCode", "No phone number is registered for the one-time password");
    case TooManyRequests:
        return QCoreApplication::translate("DisposableCodeResultCode", "Too many one-time password requests");
    case RequestError:
        return QCoreApplication::translate("DisposableCodeResultCode", "The one-time password could not be requested");
    // Shares the text after the switch with a number cast to CodeId that matches no case.
    case Unknown:
        break;
    }
    return QCoreApplication::translate("DisposableCodeResultCode", "Unknown one-time password error");
}
