#pragma once

#include <QDateTime>

// Where a stored payment stands with the gateway request it is in. A
// payment is in one request at a time, held or sent; the operator's "send
// again" takes up only one in none, or one whose request hangs.
struct PaymentInRequest
{
    enum Stage {
        // In no request: it goes when its polling says, or it is done.
        NotInRequest,
        // Its request waits in the program for the one-time code, unsent: it
        // goes once the code exchange is over, however long that takes.
        Held,
        // Its request has gone and has no answer yet: if none comes by
        // sentAgainAt, the program sends the payment again itself.
        Sent,
        // Its request has had no answer for longer than the program waits:
        // the program's next cycle sends the payment again.
        Hanging,
        // Its request was held for the one-time code by a run of the program
        // that has ended, and never left: the program's next cycle sends the
        // payment, after the code if the gateway asks for it again.
        HeldByEndedRun
    };

    // Whether a request of it is held or on its way: sending it now would
    // put it into a second one.
    bool isInRequest() const { return stage == Held || stage == Sent; }

    Stage stage = NotInRequest;
    // Sent: its request was made by a run of the program that has ended,
    // whose answer never comes.
    bool byEndedRun = false;
    // Sent or hanging: when the program sends it again if no answer has
    // come; never before the moment it was read.
    QDateTime sentAgainAt;
};
