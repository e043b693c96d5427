#pragma once

#include <common/paymentinrequest.h>
#include <common/paymentstatecode.h>

#include <QString>
#include <QVariantList>

// Whether a stored payment is in a gateway request, held or sent, and when
// it goes: the one answer that the sweep of unanswered requests, the
// operator's "send again", the notice of payments in flight and a payment's
// details and row all read, so that a payment is in one request at a time.
//
// A payment is in a request from the moment the handler moves it to the
// state of a request on its way (PsChecking, PsPaying, PsStatusChecking)
// until the answer or the failure moves it on. Its request is held while the
// handler holds it for the one-time code: the payment's row carries the run
// that holds it (codeHeldBy), written at the hold and cleared when the held
// request goes or, by the schema's trigger, when the payment's state moves
// on. One held by a run that ended, however that run ended, was never sent:
// the next sweep sends it at once. A request hangs once it has had no answer
// for ten minutes since it was taken up, or since its held request went. The
// database's clock decides, as it dates the changes.
class PaymentRequests
{
public:
    // The run's requests start at `now`, as the database dates them; an
    // earlier one was made by a run that ended. The run takes a mark of its
    // own for the requests it holds.
    void begin(const QString &now);
    // What the run stores in codeHeldBy of a payment whose request it holds.
    QString run() const;

    // SQL over the columns of one payTransaction row, unqualified: the
    // stage of its request as one of the texts read() knows. The values it
    // binds are appended to `values`, in order; the text is the same
    // whatever is held, so that a statement made with it can be kept.
    QString stage(QVariantList &values) const;
    // Texts of stage(): one held for the one-time code in this run; one
    // held so by a run that ended.
    static QString heldStage();
    static QString heldByEndedRunStage();
    // The stages, quoted and separated by commas, whose request carries the
    // payment no more, so that the next sweep sends it: hanging, or held by
    // a run that ended.
    static QString dropped();
    // The same under which the operator's "send again" takes a payment up:
    // in no request, or dropped.
    static QString notInRequest();
    // The same of the stages that nobody in this run waits on but a held
    // one: made by a run that ended, or hanging.
    static QString leftOrHanging();
    // SQL, unqualified: when the row's request goes again if unanswered,
    // never before now.
    static QString sentAgainAt();
    // What a text of stage() says, with the moment sentAgainAt() read.
    static PaymentInRequest read(const QString &stage, const QDateTime &sentAgainAt);
    // The states of a payment in a request; in SQL, quoted and separated by
    // commas.
    static bool isRequestState(PaymentStateCode::CodeId state);
    static QString requestStates();

private:
    QString m_run;
    QString m_runStart;
};
