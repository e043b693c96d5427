#pragma once

#include "fiscalcheckkeeper.h"
#include "printingnow.h"

#include <common/findedpayment.h>
#include <common/heldoperator.h>
#include <common/openmatters.h>
#include <common/paymentsinflight.h>
#include <common/waitingpayments.h>

#include <QList>
#include <QSharedPointer>

class AbstractDb;

// The stored payments behind the payment history: today's payments of the
// signed-in operator, one payment's details, the matters still open, and a
// new try for a payment still in progress. Card numbers and a pay-out's SMS
// code in every payment handed out are masked; a payment whose fiscal check
// or refund's return check is kept carries what is known of it, as it stands
// with the print service's keeper of the checks (fiscalChecks). A document
// the print service is printing now (printing), whichever road prints it,
// is told as printing: neither due nor an open matter. One held back by a
// refusal of its operator says so (heldBack), and the details and today's
// list say where each payment stands with its gateway request (request).
class PaymentRepository
{
public:
    // Without a keeper no check is under way here, and without printing
    // nothing is printing.
    explicit PaymentRepository(AbstractDb* db, QSharedPointer<const FiscalCheckKeeper> fiscalChecks = {},
                               QSharedPointer<const PrintingNow> printing = {});

    // Puts a payment that is still in progress back where the gateway
    // handler takes it up again at once, unless a request of it is held or
    // on its way (FindedPayment::request); any other payment stays as it is.
    void refreshPaymentState(qlonglong paymentId, qint32 userId);
    // The payment, and whether its receipt, or its refund's return check, is
    // printing now, or due and not printed, and whether the default printer
    // takes a document now; an empty one when it is not found.
    FindedPayment paymentDetails(qlonglong paymentId, qint32 userId);
    // Today's payments of the signed-in operator, newest first, at most 30;
    // check-only payments and repeated ones left out. False, with none, when
    // they could not be read.
    bool paymentStatusList(FindedPaymentList& payments);
    // Payments of every operator of the workstation that the gateway
    // handler still has to send, check-only ones left out; those it no
    // longer sends, or holds back for a refused operator, are not counted.
    // By operator id; operators with none are left out.
    QList<WaitingPayments> paymentsWaitingToBeSent();
    // The operators the gateway refused whose payments wait for it to accept
    // them again: each one with payments waiting, and the signed-in operator
    // also with none (his next payment would wait). By operator id.
    QList<HeldOperator> heldOperators();
    // Real payments of every operator of the workstation, the signed-in one
    // too, in a gateway request nobody in this run waits on: held for the
    // one-time code, or left by a run that ended (PaymentsInFlight). Those of
    // an operator the gateway refused are held back (heldOperators). By
    // operator id; none when they cannot be read.
    QList<PaymentsInFlight> paymentsInFlight();
    // What the workstation still has to do, of any day: cash owed to
    // pay-outs, cash-out orders, receipts and return checks not printed,
    // money owed to the customers of refused payments, fiscal checks not
    // settled; the document being printed is told apart
    // (OpenMatters::printing).
    OpenMatters openMatters();

private:
    // The operator's login; empty when his account is not stored.
    QString loginOf(qint32 userId);
    void hideSecrets(FindedPayment& payment);
    void markHeldBack(FindedPayment& payment);
    void describeFiscalCheck(FindedPayment& payment);
    void markPrinting(FindedPayment& payment);

    AbstractDb* m_db;
    QSharedPointer<const FiscalCheckKeeper> m_fiscalChecks;
    QSharedPointer<const PrintingNow> m_printing;
};
