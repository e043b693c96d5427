#pragma once

#include <common/common_global.h>

#include <QObject>
#include <QString>

// The gateway's verdict on one payment, stored as its key text. 11, declared
// last, is the default of a stored payment and what an unknown key reads as.
// 10 and 12 are the workstation's own: an attempt that failed.
class COMMON_EXPORT PaymentResultCode
{
    Q_GADGET
public:
    enum CodeId {
        Success = 0,
        ProviderNotFound = 1,
        WrongAccount = 2,
        AmountOutOfLimits = 3,
        NotEnoughMoney = 4,
        ProviderDisabled = 5,
        WrongCommission = 6,
        InProcess = 7,
        WaitingForProvider = 8,
        TemporaryError = 9,
        RequestFailed = 10,   // a failed attempt, counted in the payment's error count
        GatewayUnreachable = 12,  // an attempt that got no answer at all: not counted
        Undefined = 11
    };
    Q_ENUM(CodeId)

    static QString toKey(CodeId code);
    static CodeId fromKey(const QString &key);
    static CodeId fromNumber(int number);
    static QString getCodeDescription(CodeId code);
};
