#pragma once

#include <common/paymentinrequest.h>
#include <common/paymentstatecode.h>

#include <QList>
#include <QPair>
#include <QSet>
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
// handler holds it for the one-time code (kept in memory: a new run holds
// none); it hangs once it has had no answer for ten minutes since it was
// taken up, or since its held request went. The database's clock decides,
// as it dates the changes.
class PaymentRequests
{
public:
    // The run's requests start at `now`, as the database dates them; an
    // earlier one was made by a run that ended.
    void begin(const QString &now);
    void hold(qint32 userId, const QList<qlonglong> &ptIds);
    void release(qint32 userId, const QList<qlonglong> &ptIds);

    // SQL over the columns of one payTransaction row, unqualified: the
    // stage of its request as one of the texts read() knows. The values it
    // binds are appended to `values`, in order; the text is the same
    // whatever is held, so that a statement made with it can be kept.
    QString stage(QVariantList &values) const;
    // Texts of stage(): one held for the one-time code; one that hangs.
    static QString heldStage();
    static QString hangingStage();
    // The stages, quoted and separated by commas, under which the
    // operator's "send again" takes a payment up: in no request, or hanging.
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
    QSet<QPair<qint32, qlonglong>> m_held;
    QString m_runStart;
};
