#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/findedpayment.h>
#include <common/paymentstatecode.h>

#include <QDateTime>
#include <QList>
#include <QString>

// How a payment state reads for the operator: a short text and the group
// that colours it.
class FRONTPANEL_EXPORT PaymentStateView
{
public:
    enum Group { Completed, InProgress, Failed, Returned, Other };

    static Group group(PaymentStateCode::CodeId state);
    // The group's name as the style sheet's "stateGroup" property knows it:
    // "completed", "progress", "failed", "returned" or "other".
    static QString groupKey(PaymentStateCode::CodeId state);
    static QString text(PaymentStateCode::CodeId state);
    // The state of one payment as its row and its details read: a failed
    // one says at which step it failed (its check, its cash-in, its pay
    // request, or its final state after the gateway had taken it), a paid
    // pay-out whether its cash has been handed out, and a handed-out one
    // whose cash-out order was never printed says so.
    static QString text(const FindedPayment &payment);
    // What a row shows in its amount column: the amount paid, or the cash a
    // pay-out hands out with a minus sign (it leaves the box); and in its
    // commission column. A figure not read is said to be so
    // (FrontPanelStyle::unreadFigure).
    static QString amountText(const FindedPayment &payment);
    static QString commissionText(const FindedPayment &payment);
    // What a row says of a fiscal check whose close went unconfirmed, and
    // the group that colours it; empty when nothing is recorded.
    static QString fiscalCheckText(const FiscalCheckOutcome &check);
    static QString fiscalCheckGroupKey(const FiscalCheckOutcome &check);
    // What a row says of the payment's document being printed now, whichever
    // road prints it; empty when none is.
    static QString printingText(const PrintingDocument &document);
    // What a row says of the payment's document: being printed, due to the
    // customer (its receipt or its return check never came out), or what is
    // recorded of its fiscal check; empty when none of these is. And the
    // group that colours it.
    static QString documentText(const FindedPayment &payment);
    static QString documentGroupKey(const FindedPayment &payment);

    // What a row says of the payment's gateway request when nobody in this
    // run waits on it: held for the one-time password, by this run or by one
    // that ended, or made by a run that ended, with when it goes again;
    // empty otherwise.
    static QString requestText(const FindedPayment &payment);
    // What the details say of it whenever it is in a request or its request
    // hangs; empty when it is in none.
    static QString requestDetails(const FindedPayment &payment);
    // A moment the program acts at, to the second: the time alone today,
    // with its date on another day.
    static QString momentText(const QDateTime &moment);

    // Every state a report lists: completed, in progress, failed, returned.
    static QList<PaymentStateCode::CodeId> reportStates();
};
