#pragma once

#include <common/fiscalcheckoutcome.h>

namespace TestSupport {

// A payment's check kept as unknown before its close, as the print service
// keeps it: by the register's session and last receipt, with the register's
// number, the check's amount and the cash before the close when the test
// knows them (kopecks; -1 for not known).
inline FiscalCheckOutcome keptCheck(qint64 ptId, qint32 userId, qint32 session, qint32 lastReceipt,
                                    bool isSale = true, qint64 amountCents = -1, qint64 cashBeforeCents = -1,
                                    const QString& registerNumber = QString())
{
    FiscalCheckOutcome check;
    check.ptId = ptId;
    check.userId = userId;
    check.isSale = isSale;
    check.state = FiscalCheckOutcome::Unknown;
    check.sessionNumber = session;
    check.lastReceipt = lastReceipt;
    check.amountCents = amountCents;
    check.cashBeforeCents = cashBeforeCents;
    check.registerNumber = registerNumber;
    return check;
}

} // namespace TestSupport
