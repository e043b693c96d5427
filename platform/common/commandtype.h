#pragma once

#include <common/common_global.h>

#include <QObject>
#include <QString>

// Kind of a queued command, stored as its key text. Unknown, 30, is the
// default of a new command and what an unknown key reads as.
class COMMON_EXPORT CommandType
{
    Q_GADGET
public:
    enum TypeId {
        ProviderList = 1,
        Commissions = 2,
        MaxId = 3,
        Logos = 4,                     // logo download; never sent to the gateway
        Balance = 5,
        Cashin = 6,
        Pay = 7,
        Status = 8,
        Check = 9,
        Batch = 10,
        Init = 11,
        Rates = 12,
        DisposableCode = 16,
        FindMoneyTransfer = 17,
        MoneyTransferCodeRemind = 18,
        Identification = 20,
        FindPerson = 21,
        VersionFile = 26,              // version file download; never sent to the gateway
        Vouchers = 27,
        OrdalisCheckPassport = 28,     // outside check service, not the gateway
        OrdalisCheckFizBankrot = 29,   // outside check service, not the gateway
        Unknown = 30
    };
    Q_ENUM(TypeId)

    static QString toKey(TypeId type);
    static TypeId fromKey(const QString &key);
    static TypeId fromNumber(int number);
};
