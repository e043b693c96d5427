#pragma once

#include <common/common_global.h>

#include <QObject>
#include <QString>

// How far the gateway vouches for a payment state it reports (the "type" of
// a reply's state). Only Final and Accepted states are taken as they come;
// Undefined, declared last, is the default and what an unknown key reads as.
class COMMON_EXPORT PaymentStateType
{
    Q_GADGET
public:
    enum TypeId {
        Final = 1,
        Accepted = 2,
        Undefined = 3
    };
    Q_ENUM(TypeId)

    static QString toKey(TypeId type);
    static TypeId fromKey(const QString &key);
    static TypeId fromNumber(int number);
};
