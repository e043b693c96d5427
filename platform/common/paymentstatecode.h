#pragma once

#include <common/common_global.h>

#include <QList>
#include <QObject>
#include <QString>

// State of a payment, stored as its key text. 13 is the state of a new record
// and, declared last, the neutral value that an unknown key reads as.
class COMMON_EXPORT PaymentStateCode
{
    Q_GADGET
public:
    enum CodeId {
        PsPrepared = 0,        // stored, due for a check or cash-in
        PsChecking = 2,        // check or cash-in request on its way
        PsCheckError = 3,      // check, cash-in or status request failed
        PsChecked = 4,         // checked, due for payment
        PsPaying = 5,          // pay request on its way
        PsPayError = 6,        // payment failed
        PsComplete = 7,        // paid
        PsStatus = 8,          // waiting for the final state
        PsStatusChecking = 9,  // status request on its way
        PsError = 10,          // failed for another reason
        PsDeleted = 11,        // rejected by the operator
        PsReturned = 12,       // returned
        PsUndefined = 13       // new record, or a state nobody knows
    };
    Q_ENUM(CodeId)

    static QString toKey(CodeId code);
    static CodeId fromKey(const QString &key);
    static CodeId fromNumber(int number);
    // Stored and not final yet: waiting for or in a gateway exchange.
    static QList<CodeId> underWay();
};
