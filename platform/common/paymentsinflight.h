#pragma once

#include <QDateTime>
#include <QString>

// The payments of one operator of the workstation taken up for a request to
// the gateway that has no answer yet: under way now, or left so by a run
// that ended, whose request may never have left and whose answer never
// comes.
struct PaymentsInFlight
{
    qint32 userId = 0;
    // Empty when his account is not stored.
    QString login;
    int count = 0;
    // When the program sends the last of them again if no answer has come:
    // ten minutes after its request was taken up, never before the moment
    // they were read.
    QDateTime sentAgainAt;
};
