#pragma once

#include <common/requestresultcode.h>

#include <QString>

// An operator of the workstation whose payments the gateway handler holds
// back since the gateway refused him: they are sent again once the gateway
// accepts a request of his. The signed-in operator's requests go on (the
// balance is asked for every five minutes); another operator's are made
// only when he signs in.
struct HeldOperator
{
    qint32 userId = 0;
    // Empty when his account is not stored.
    QString login;
    // The last refusal.
    RequestResultCode::CodeId refusal = RequestResultCode::UnknownError;
    // His payments waiting to be sent.
    int waitingPayments = 0;
    // He is the operator signed in.
    bool signedIn = false;
};
