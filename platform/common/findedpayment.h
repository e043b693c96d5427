#pragma once

#include <common/attribute.h>
#include <common/common_global.h>
#include <common/fieldshortinfo.h>
#include <common/fiscalcheckoutcome.h>
#include <common/paymentinrequest.h>
#include <common/paymentresultcode.h>
#include <common/paymentstatecode.h>
#include <common/printingdocument.h>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

// A stored payment as the payment history shows it.
class COMMON_EXPORT FindedPayment
{
public:
    // Failed attempts after which the handler sends a payment no more, until
    // the operator sends it again (the state refresh starts the count anew).
    static constexpr int MaxFailedAttempts = 50;

    // The field that identifies the payment: the first entered field with a
    // value (an empty field when there is none).
    FieldShortInfo getMainField() const;
    // The handler no longer sends it: its failed attempts reached the limit.
    bool isSendingStopped() const { return failedAttempts >= MaxFailedAttempts; }
    // Whether its cash may be handed back: the payment failed after it was
    // sent as a real payment (state 6, or 3 when it was not check-only).
    bool isRefundable() const;
    // A pay-out the gateway has paid whose cash the operator has not handed
    // out yet: its cash is owed.
    bool awaitsCashHandOut() const;
    // A pay-out sent whose outcome is not known yet: the gateway may have
    // paid it, so its cash may be owed. Neither owed nor done.
    bool cashMayBeOwed() const;
    // A pay-out whose cash has left the box and whose cash-out order, the
    // recipient's receipt for it, was never printed.
    bool cashOutOrderMissing() const;
    // Both its amount and its commission were read from the database.
    bool figuresRead() const { return amountRead && commissionRead; }

    // What is recorded of a handed-out pay-out's cash-out order: it is
    // recorded as not printed with the cash-out, as printed once it came
    // out. Pay-outs handed out before orders were recorded have nothing.
    enum class CashOutOrder { NotRecorded, NotPrinted, Printed };

    qint64 ptId = 0;
    qint64 serverPtId = 0;
    qint64 parentPtId = 0;
    qint32 userId = 0;
    qint32 parentUserId = 0;
    QString providerId;
    QString providerTitle;
    FieldShortInfoList fields;
    FieldShortInfoList serviceFields;
    AttributeList attributes;
    double toPay = 0;              // gateway currency
    double commission = 0;         // gateway currency
    double dealerToPay = 0;
    double dealerCommission = 0;
    QDateTime postDate;
    QDateTime stateUpdate;
    bool onlyCheck = false;
    bool fatalError = false;
    int failedAttempts = 0;        // the counter behind fatalError
    PaymentStateCode::CodeId stateId = PaymentStateCode::PsUndefined;
    PaymentResultCode::CodeId payResultCode = PaymentResultCode::Undefined;
    QString errorMsg;
    QString hash;
    QString comment;
    // A pay-out hands cash out of the box instead of taking it in: its own
    // amounts stay 0 and payOutAmount is the cash it hands out.
    bool payOut = false;
    double payOutAmount = 0;
    // False when the database could not read it: its amount (toPay,
    // dealerToPay, or a pay-out's payOutAmount), or its commission
    // (commission, dealerCommission), is then 0 and no figure. It is shown as
    // not read and summed nowhere, and no cash is moved, handed out or
    // printed on it.
    bool amountRead = true;
    bool commissionRead = true;
    // Whether the pay-out's cash has left the box.
    bool cashHandedOut = false;
    CashOutOrder cashOutOrder = CashOutOrder::NotRecorded;
    // Stored with its receipt due (Payment::receiptDue).
    bool receiptDue = false;
    // Paid, and the receipt it waited for never came out: no fiscal check of
    // its sale is recorded, and none the register is issuing or may have
    // issued is kept (that one is told as printing, or as a fiscal check not
    // settled). Known where it was asked for (AbstractDb::isReceiptNotPrinted,
    // unprintedReceipts).
    bool receiptNotPrinted = false;
    // Refunded, and its return check, due since the cash-out, never came
    // out: none the register is issuing or may have issued is kept (that one
    // is told as printing, or as a fiscal check not settled). Known where it
    // was asked for (AbstractDb::isReturnNotPrinted, unprintedReturns).
    bool returnNotPrinted = false;
    // What is known of its fiscal check, while it is printed or when a
    // close of it went unconfirmed; an issued check carries its numbers.
    FiscalCheckOutcome fiscalCheck;
    // The same of its refund's return check.
    FiscalCheckOutcome returnCheck;
    // Never stored: set by the look-up while the print service prints its
    // receipt or its return check, on whichever road; neither is then due
    // (receiptNotPrinted, returnNotPrinted). Not set otherwise.
    PrintingDocument printing;
    // Never stored: set by the details' look-up while the default printer
    // takes a document, this payment's or another's, and which printer it
    // is: it prints nothing else meanwhile.
    BusyPrinter busyPrinter = BusyPrinter::None;
    // Never stored: set by the look-up while the gateway's refusal of its
    // operator holds the payment back; it is not sent until the gateway
    // accepts him again.
    bool heldBack = false;
    // Never stored: set by the look-up of the payment's details and of
    // today's list; where it stands with its gateway request.
    PaymentInRequest request;
};

typedef QList<FindedPayment> FindedPaymentList;

Q_DECLARE_METATYPE(FindedPayment)
