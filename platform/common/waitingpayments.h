#pragma once

#include <QString>

// The payments of one operator of the workstation that the gateway handler
// has yet to send.
struct WaitingPayments
{
    qint32 userId = 0;
    // Empty when his account is not stored.
    QString login;
    int count = 0;
};
