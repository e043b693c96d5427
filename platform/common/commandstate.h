#pragma once

#include <common/common_global.h>

#include <QObject>
#include <QString>

// State of a queued command, stored as its number. NotFound is declared last
// on purpose: a missing command or an unknown number reads as it, never as
// done or failed.
class COMMON_EXPORT CommandState
{
    Q_GADGET
public:
    enum StateId {
        Waiting = 1,   // queued, waiting to be sent
        Sent = 2,      // sent, waiting for the reply
        Done = 3,
        Error = 4,
        NotFound = 0
    };
    Q_ENUM(StateId)

    static QString toKey(StateId state);
    static StateId fromKey(const QString &key);
    static StateId fromNumber(int number);
};
