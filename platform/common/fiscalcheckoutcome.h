#pragma once

#include <common/common_global.h>

#include <QObject>
#include <QString>

// A payment's fiscal check, a sale's or a return's, kept with the payment and
// with the register it was printed on from before its close until the
// register confirmed the close, or settled a close it did not confirm: a
// restart does not forget it.
class COMMON_EXPORT FiscalCheckOutcome
{
    Q_GADGET
public:
    // Stored as the key text. A key that names none reads as Unsettled,
    // declared last: nothing is assumed of such a check.
    enum State {
        // No close of the payment's check is under way or went unconfirmed.
        NoRecord,
        // Kept before its close, its print under way. Only the run printing
        // it knows that it still is: one a run left so (a kill, a power loss,
        // a write that failed at its end) is Unknown to every reader after.
        UnderWay,
        // Its print ended without proof of its outcome: waits for the
        // register's next answer.
        Unknown,
        Issued,
        NotIssued,
        // The register's receipt counter and cash could not tell: left to
        // the operator, with what it showed.
        Unsettled
    };
    Q_ENUM(State)

    // The register may have issued it, or is issuing it, and nothing has
    // told yet: a second fiscal check for the same money is not offered.
    bool mayBeIssued() const { return state == UnderWay || state == Unknown || state == Unsettled; }

    qint64 ptId = 0;
    qint32 userId = 0;
    // False for the return check of the payment's refund.
    bool isSale = true;
    State state = NoRecord;
    // The serial or registration number of the register the check was
    // printed on; empty when that register could not tell it.
    QString registerNumber;
    // The check's amount in kopecks; -1 when not known.
    qint64 amountCents = -1;
    // The register's session and the number of its last receipt, read
    // before the close, with the cash it held then in kopecks (-1 when it
    // could not tell).
    qint32 sessionNumber = -1;
    qint32 lastReceipt = -1;
    qint64 cashBeforeCents = -1;
    // What the register showed once it answered again: an issued check's
    // own session and number, or the counter and cash that could not tell;
    // -1 for what it could not show.
    qint32 seenSession = -1;
    qint32 seenReceipt = -1;
    qint64 seenCashCents = -1;
};
