#pragma once

#include <common/common_global.h>

#include <QObject>
#include <QString>

// The outcome of a whole gateway request, stored as its key text. An unknown
// key reads as UnknownError, declared last: never a success.
class COMMON_EXPORT RequestResultCode
{
    Q_GADGET
public:
    enum CodeId {
        Success = 0,
        WrongSignature = 1,
        AuthorizationError = 2,
        AccessDenied = 3,
        WrongRequest = 4,
        UnsupportedClient = 5,
        ServerError = 6,
        NeedDisposableCode = 7,  // the gateway asks for the one-time code
        NetworkError = 8,        // not delivered, unreadable answer, or the command was deleted
        TemporaryError = 9,      // a failure after which the operator may go on
        UnknownError = 10
    };
    Q_ENUM(CodeId)

    static QString toKey(CodeId code);
    static CodeId fromKey(const QString &key);
    static CodeId fromNumber(int number);
    static QString getCodeDescription(CodeId code);
};
