/*
 * A plain record whose numbers start at zero, declared as a metatype so a QVariant can carry it.
 */
#pragma once

#include <common/common_global.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One cash-in.
class COMMON_EXPORT CashRefillInfo
{
public:
    QString inspector;
    QDateTime postDate;
    int userId = 0;
    double amount = 0;
    int id = 0;
    qint64 serverId = 0;
};

Q_DECLARE_METATYPE(CashRefillInfo)
