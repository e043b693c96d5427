#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/balanceresult.h>
#include <gatewire/gatewire_global.h>

#include <QString>

// The init reply: the operator's dealer, point, name, id, contacts,
// highest payment number and balance.
class GATEWIRE_EXPORT InitResult : public AbstractResponseResult
{
public:
    // Reads every child; a missing attribute or a bad balance makes it
    // false while the rest is still filled.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    BalanceResult balance;
    QString dealerName;
    QString pointName;
    QString userName;
    QString phone;
    QString email;
    int userId = 0;
    qlonglong maxId = 0;
};
