#pragma once

#include <common/common_global.h>
#include <common/requestresultcode.h>

#include <QString>

// An operator of the workstation whose payments the gateway handler holds
// back since the gateway refused him: they are sent again once the gateway
// accepts a request of his. The signed-in operator's requests go on (the
// balance is asked for every five minutes); another operator's are not made
// in this run of the program, whose list of refused operators the next start
// begins empty.
struct COMMON_EXPORT HeldOperator
{
    // What the program does with his payments, in the words the operator
    // reads wherever they are said to be held back; for a refusal of his
    // login or password (code 2), also that he signs in again with the
    // right ones.
    QString outlook() const;
    // The refusal and what becomes of his payments, as the program tells
    // it in a window of its own: "The gateway refused operator anna (<the
    // code's description>, code 2): the operator's payments are held back."
    // and the outlook.
    QString refusalText() const;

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
