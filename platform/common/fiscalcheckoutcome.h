#pragma once

#include <common/common_global.h>

#include <QObject>

// A payment's fiscal check whose close the fiscal register did not confirm,
// and how the register settled it: kept with the payment from the close on,
// so that a restart does not forget it.
class COMMON_EXPORT FiscalCheckOutcome
{
    Q_GADGET
public:
    // Stored as the key text. A key that names none reads as Unsettled,
    // declared last: nothing is assumed of such a check.
    enum State {
        // No close of the payment's check went unconfirmed.
        NoRecord,
        // Waits for the register's next answer.
        Unknown,
        Issued,
        NotIssued,
        // The register's receipt counter could not tell: left to the
        // operator, with the counter it showed.
        Unsettled
    };
    Q_ENUM(State)

    // The register may have issued it, and nothing has told yet: a second
    // fiscal check for the same money is not offered.
    bool mayBeIssued() const { return state == Unknown || state == Unsettled; }

    qint64 ptId = 0;
    qint32 userId = 0;
    State state = NoRecord;
    // The register's session and the number of its last receipt, read
    // before the close.
    qint32 sessionNumber = -1;
    qint32 lastReceipt = -1;
    // What the register showed once it answered again: an issued check's
    // own session and number, or the counter that could not tell.
    qint32 seenSession = -1;
    qint32 seenReceipt = -1;
};
