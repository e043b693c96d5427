#pragma once

#include <common/common_global.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// An operator account. password and passPhrase are secrets: never logged or
// shown. privateKey holds the path of the operator's key file.
class COMMON_EXPORT UserInfo
{
public:
    int userId = 0;
    int pointId = 0;
    int dealerId = 0;
    int currencyId = 643;
    QString userName;
    QString pointName;
    QString dealerName;
    QString login;
    QString password;
    QString passPhrase;
    QString privateKey;
    QString publicKey;
    QString address;
    bool active = false;
    QString signType;
    QString hash;
    QDateTime lastLogin;
};

Q_DECLARE_METATYPE(UserInfo)
