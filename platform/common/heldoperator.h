#pragma once

#include <common/requestresultcode.h>

#include <QString>

// An operator of the workstation whose payments the gateway handler holds
// back since the gateway refused him: they are sent again once the gateway
// accepts him (his next sign-in, or another request of his answered).
struct HeldOperator
{
    qint32 userId = 0;
    // Empty when his account is not stored.
    QString login;
    // The last refusal.
    RequestResultCode::CodeId refusal = RequestResultCode::UnknownError;
    // His payments waiting to be sent.
    int waitingPayments = 0;
};
