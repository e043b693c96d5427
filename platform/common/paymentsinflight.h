#pragma once

#include <QDateTime>
#include <QString>

// The payments of one operator of the workstation in a gateway request that
// nobody in this run waits on: held for the one-time code, by this run or by
// one that ended, or taken up by a run that ended, whose request may never
// have left and whose answer never comes. A request this run has on its way
// is answered or failed within the transfer time-out, and its payments' rows
// tell it.
struct PaymentsInFlight
{
    qint32 userId = 0;
    // Empty when his account is not stored.
    QString login;
    // Left by a run that ended, or unanswered past the time-out.
    int count = 0;
    // When the program sends the last of them again if no answer has come:
    // ten minutes after its request was taken up, never before the moment
    // they were read.
    QDateTime sentAgainAt;
    // Held unsent for the one-time code: they go once the code exchange is
    // over.
    int held = 0;
    // Held unsent for the one-time code by a run that ended: they go with
    // this run's next cycle.
    int heldByEndedRun = 0;
};
