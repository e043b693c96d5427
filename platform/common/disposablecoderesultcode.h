#pragma once

#include <common/common_global.h>

#include <QObject>
#include <QString>

// The gateway's answer to a one-time code request. Only CodeRequested lets
// the operator enter a code; Unknown, declared last, is what an unknown or
// missing key reads as.
class COMMON_EXPORT DisposableCodeResultCode
{
    Q_GADGET
public:
    enum CodeId {
        CodeRequested = 0,
        NoPhoneNumber = 1,
        TooManyRequests = 2,
        RequestError = 3,
        Unknown = 4
    };
    Q_ENUM(CodeId)

    static QString toKey(CodeId code);
    static CodeId fromKey(const QString &key);
    static CodeId fromNumber(int number);
    static QString getCodeDescription(CodeId code);
};
