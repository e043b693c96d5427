// Answers to payment and batch requests: the gateway's statuses become the
// stored states, gateway ids and attributes; payments the answer leaves out
// go back to the state they were read in.
#include "pelmorahandler.h"

#include "gatelog.h"
#include "paymentexporter.h"

#include <common/registry.h>
#include <gatewire/batchresult.h>
#include <gatewire/paymentstatus.h>
#include <gatewire/response.h>

#include <QSet>

#include <algorithm>

// Tests run from most to least specific, and the first match wins. Example: a TemporaryError with
// the fatal flag set on a Pay yields PsPayError, because the fatal test comes before the temporary
// one; without the flag the same answer yields PsChecked.
PaymentStateCode::CodeId PelmoraHandler::stateFromStatus(const PaymentStatus &status, CommandType::TypeId type)
{
    const PaymentResultCode::CodeId result = status.result.code;
    const bool pay = type == CommandType::Pay;
    if (result == PaymentResultCode::Success) {
        // Only a Final or Accepted state is taken over from the gateway as it stands; a success
        // with another state type becomes PsStatus.
        if (status.state.type == PaymentStateType::Final || status.state.type == PaymentStateType::Accepted)
            return status.state.code;
        return PaymentStateCode::PsStatus;
    }
    if (status.result.fatal)
        return pay ? PaymentStateCode::PsPayError : PaymentStateCode::PsCheckError;
    if (result == PaymentResultCode::TemporaryError) {
        if (pay)
            return PaymentStateCode::PsChecked;
        if (type == CommandType::Status)
            return PaymentStateCode::PsStatus;
        // Check and Cashin both end here, so a temporary error on either returns the payment to
        // PsPrepared.
        return PaymentStateCode::PsPrepared;
    }
    if (result == PaymentResultCode::InProcess || result == PaymentResultCode::WaitingForProvider)
        return PaymentStateCode::PsStatus;
    // Any result code not handled above counts as an error, even when the gateway did not mark it
    // fatal.
    return pay ? PaymentStateCode::PsPayError : PaymentStateCode::PsCheckError;
}

// The status is taken by value because its state code is overwritten here; the caller's object
// keeps what the gateway sent.
void PelmoraHandler::processPaymentStatus(PaymentStatus status, CommandType::TypeId type, qint32 userId,
                                          bool onlyCheck)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db)
        return;
    // Must come before the storing and before tellIfRefused, since the latter decides by this code
    // alone.
    status.state.code = stateFromStatus(status, type);
    // An answer for a payment deleted meanwhile is dropped whole: nothing is stored, and neither
    // signal goes out.
    if (db->getPaymentState(status.ptId, userId) == PaymentStateCode::PsDeleted)
        return;
    QList<PaymentStatus> statuses{status};
    db->processPaymentStatuses(statuses, userId);
    emit paymentsChanged();
    tellIfRefused(status, userId, onlyCheck);
}

void PelmoraHandler::tellIfRefused(const PaymentStatus &status, qint32 userId, bool onlyCheck)
{
    // An answer that leaves the payment on its way (in process, a temporary
    // error) is its row's to show.
    if (status.state.code != PaymentStateCode::PsCheckError && status.state.code != PaymentStateCode::PsPayError)
        return;
    // A check-only payment belongs to the scheme that follows it, which
    // tells the operator itself; so does a pay-out, whose window waits for
    // the pay (and whose state today's list shows once it stopped waiting).
    if (onlyCheck)
        return;
    const QSharedPointer<AbstractDb> db = Registry::database();
    // The pay-out flag is read from the stored payment, as the status does not supply it here;
    // without a database nobody is told.
    if (!db || db->findPaymentById(status.ptId, userId).payOut)
        return;
    emit paymentRefused(status.ptId, userId);
}

// Each path ends in the reset of the attachment, including those that log an error or ignore the
// answer. The reset stays last because the payment pointer comes from that attachment.
void PelmoraHandler::parsePaymentAnswer(Command &command, const Response &response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Parsing payment answer"));
    const auto *status = dynamic_cast<const PaymentStatus *>(response.result);
    const Payment *payment = command.attachment.payment();
    if (!payment) {
        gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object Payment"));
        if (!status)
            gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object PaymentStatus"));
    } else if (const QSharedPointer<AbstractDb> db = Registry::database()) {
        if (db->getPaymentState(payment->ptId, payment->userId) != PaymentStateCode::PsDeleted) {
            if (!status) {
                gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object PaymentStatus"));
                // Without a usable status the payment returns to the state recorded in the
                // request, with RequestFailed and the gateway's description as the reason.
                db->changePaymentState(payment->ptId, payment->stateId, PaymentResultCode::RequestFailed,
                                       response.requestResult.description, payment->userId);
                emit paymentsChanged();
            } else if (status->ptId == payment->ptId) {
                // Exported before the state is worked out: stateFromStatus runs later, on the copy
                // processPaymentStatus receives. A status naming another payment is neither
                // exported nor stored.
                exportPayments({*status}, payment->userId);
                processPaymentStatus(*status, command.type, payment->userId, payment->onlyCheck);
            }
        }
    }
    command.attachment.reset();
}

void PelmoraHandler::parseBatchAnswer(Command &command, const Response &response)
{
    const QList<Payment> *payments = command.attachment.payments();
    // The first payment's operator stands for the whole batch in the database calls below, so a
    // batch has to belong to one operator. An empty list gives -1, and then no state is changed.
    const qint32 userId = payments && !payments->isEmpty() ? payments->first().userId : -1;
    const auto *batch = dynamic_cast<const BatchResult *>(response.result);
    if (!payments) {
        if (!batch)
            gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object BatchResult"));
        gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object QList<Payment>"));
        return;
    }
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db) {
        command.attachment.reset();
        return;
    }

    QSet<qlonglong> asked;
    for (const Payment &payment : *payments)
        asked.insert(payment.ptId);
    QSet<qlonglong> answered;
    if (!batch) {
        gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object BatchResult"));
    } else {
        QList<PaymentStatus> statuses;
        // The group an answer arrives in decides how it is read: a non-fatal TemporaryError gives
        // PsPrepared under check but PsChecked under pay. The pointers refer into the batch
        // result, which must outlive this list.
        const QList<QPair<const QList<PaymentStatus> *, CommandType::TypeId>> groups{
            {&batch->check, CommandType::Check},
            {&batch->cashin, CommandType::Cashin},
            {&batch->pay, CommandType::Pay},
            {&batch->status, CommandType::Status}};
        for (const auto &group : groups) {
            for (PaymentStatus status : *group.first) {
                // As with a single payment: an answer about a payment the
                // request did not carry changes nothing.
                if (!asked.contains(status.ptId)) {
                    gateLog.error(Q_FUNC_INFO, QStringLiteral("The answer names payment %1, which the batch did "
                                                              "not carry; it is ignored")
                                                   .arg(status.ptId));
                    continue;
                }
                // Set on the loop's own copy, before it is appended, so the export, the database
                // and tellIfRefused all see the derived state.
                status.state.code = stateFromStatus(status, group.second);
                statuses.append(status);
                answered.insert(status.ptId);
            }
        }
        exportPayments(statuses, userId);
        if (!statuses.isEmpty())
            db->processPaymentStatuses(statuses, userId);
        for (const PaymentStatus &status : qAsConst(statuses)) {
            // The search cannot miss, because statuses holds only ids found in asked, which was
            // filled from the same list. The dereference of carried below depends on that filter.
            const auto carried = std::find_if(payments->cbegin(), payments->cend(), [&status](const Payment &payment) {
                return payment.ptId == status.ptId;
            });
            tellIfRefused(status, userId, carried->onlyCheck);
        }
    }

    // Example: the batch asked for 1, 2 and 3 and the answer covers 1 and 3, so only 2 goes back
    // to its stateId. With no batch result, answered is empty and the whole list goes back, except
    // for deleted payments.
    QList<QPair<qlonglong, PaymentStateCode::CodeId>> unanswered;
    for (const Payment &payment : *payments) {
        if (answered.contains(payment.ptId))
            continue;
        if (db->getPaymentState(payment.ptId, userId) == PaymentStateCode::PsDeleted)
            continue;
        unanswered.append(qMakePair(payment.ptId, payment.stateId));
    }
    if (!unanswered.isEmpty())
        db->changePaymentStates(unanswered, PaymentResultCode::RequestFailed, response.requestResult.description,
                                userId);
    // Only now may the attachment go: payments points to its list, which the loops above still
    // read.
    command.attachment.reset();
    emit paymentsChanged();
}

void PelmoraHandler::exportPayments(const QList<PaymentStatus> &statuses, qint32 userId)
{
    // The exporter is optional; when it is absent or not valid, the statuses are skipped without a
    // message.
    if (exporter && exporter->isValid())
        exporter->exportPayments(statuses, userId);
}
