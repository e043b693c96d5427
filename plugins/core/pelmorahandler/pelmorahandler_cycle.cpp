// The payment cycle: the due payments of every operator, one request per
// operator and tick, signed with that operator's own key.
#include "pelmorahandler.h"

#include "gatelog.h"

#include <common/registry.h>
#include <common/utillity.h>
#include <gatewire/batchcommand.h>
#include <gatewire/cashincommand.h>
#include <gatewire/checkcommand.h>
#include <gatewire/paycommand.h>
#include <gatewire/paymentinfo.h>
#include <gatewire/registeredpaymentinfo.h>
#include <gatewire/request.h>
#include <gatewire/statuscommand.h>

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>

namespace {

// The time-out the gateway is given for a single check or pay order.
const int GatewayTimeout = 15000;

PaymentInfo paymentInfo(const Payment &payment, const QDateTime &postDate)
{
    PaymentInfo info;
    info.id = payment.ptId;
    info.provider = payment.provider.providerId;
    // The gateway gets the amount without the commission, which travels in its own field: 103.5
    // with a commission of 3.5 goes out as 100 and 3.5. Rounding to 2 places removes the tail a
    // binary subtraction can leave.
    info.amount = Utillity::roundOur(payment.amount - payment.commission, 2);
    info.commission = payment.commission;
    // The caller passes the date it has just read again from the database, not the one in the
    // payment the cycle picked up earlier.
    info.receipt.date = postDate;
    info.fields = payment.provider.fields;
    return info;
}

// The states that a tick moves on: prepared to checking, checked to paying, status to status
// checking. The last branch in checkPayment takes whatever is neither prepared nor checked as a
// status request, so a state added here needs a branch of its own there.
bool isSentFrom(PaymentStateCode::CodeId state)
{
    return state == PaymentStateCode::PsPrepared || state == PaymentStateCode::PsChecked
           || state == PaymentStateCode::PsStatus;
}

RegisteredPaymentInfo registeredInfo(const Payment &payment)
{
    // Pay and status orders refer to a payment the gateway already knows, so the two numbers are
    // enough: ours in id, the gateway's in ptId.
    RegisteredPaymentInfo info;
    info.id = payment.ptId;
    info.ptId = payment.serverPtId;
    return info;
}

// One operator's share of a tick.
struct OperatorRequest
{
    // Each payment goes into exactly one of the four order lists and also into payments, so size()
    // equals payments.size(). The payments list travels with the command, so that an answer or a
    // failure can be traced back to them.
    QList<PaymentInfo> check;
    QList<PaymentInfo> cashin;
    QList<RegisteredPaymentInfo> pay;
    QList<RegisteredPaymentInfo> status;
    QList<Payment> payments;

    int size() const { return check.size() + cashin.size() + pay.size() + status.size(); }
};

} // namespace

// Works in stages for each operator: read the states again, sort the payments into orders, mark
// them as on their way, then post one request. A failure at any stage skips that operator only,
// and his payments keep their states for a later tick.
void PelmoraHandler::checkPayment()
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db || !proxy)
        return;
    QList<Payment> payments;
    if (db->getPayments(payments, 0, 0) <= 0)
        return;
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Sort payments by user"));

    // An operator whose record cannot be read has no credentials to sign
    // with: his payments stay as they are.
    QMap<qint32, UserInfo> operators;
    // Holds operators whose lookup failed too, so each one is asked for once a tick and not once
    // for every payment.
    QSet<qint32> looked;
    for (const Payment &payment : qAsConst(payments)) {
        if (looked.contains(payment.userId))
            continue;
        looked.insert(payment.userId);
        UserInfo info;
        if (db->getUserInfo(payment.userId, info) && info.userId != 0)
            operators.insert(info.userId, info);
    }

    // Set once any operator's payments have been marked, for the single signal at the end.
    bool moved = false;
    for (auto it = operators.cbegin(); it != operators.cend(); ++it) {
        // Their stored states and post dates read again, all at once, just
        // before they are put into the request.
        QList<qlonglong> numbers;
        for (const Payment &payment : qAsConst(payments)) {
            if (payment.userId == it.key() && isSentFrom(payment.stateId))
                numbers.append(payment.ptId);
        }
        // Nothing of his is in a state to send from, so the database is spared the second read.
        if (numbers.isEmpty())
            continue;
        QHash<qlonglong, AbstractDb::StoredState> stored;
        if (!db->readPaymentStates(it.key(), numbers, stored)) {
            gateLog.error(Q_FUNC_INFO, QStringLiteral("The payments of user %1 could not be read again; they wait "
                                                      "for the next cycle")
                                           .arg(it.key()));
            continue;
        }

        OperatorRequest share;
        QList<QPair<qlonglong, PaymentStateCode::CodeId>> moves;
        for (const Payment &payment : qAsConst(payments)) {
            const PaymentStateCode::CodeId read = payment.stateId;
            if (payment.userId != it.key() || !isSentFrom(read))
                continue;
            // The fresh read supplies the deletion mark and the post date; the kind of order still
            // follows from the state the cycle read first.
            const AbstractDb::StoredState now = stored.value(payment.ptId);
            if (now.state == PaymentStateCode::PsDeleted) {
                gateLog.info(Q_FUNC_INFO, QStringLiteral("Payment with id=%1 deleted by user while processing")
                                              .arg(payment.ptId));
                continue;
            }
            if (read == PaymentStateCode::PsPrepared) {
                const PaymentInfo info = paymentInfo(payment, now.postDate);
                // Only collected here and written in one call after the sorting. Check and cash-in
                // share the same next state, and onlyCheck alone decides which order is sent.
                moves.append(qMakePair(payment.ptId, PaymentStateCode::PsChecking));
                if (payment.onlyCheck) {
                    gateLog.info(Q_FUNC_INFO, QStringLiteral("Add payment to check command: %1").arg(payment.ptId));
                    share.check.append(info);
                } else {
                    gateLog.info(Q_FUNC_INFO,
                                 QStringLiteral("Add payment to cashin command: %1").arg(payment.ptId));
                    share.cashin.append(info);
                }
            } else if (read == PaymentStateCode::PsChecked) {
                moves.append(qMakePair(payment.ptId, PaymentStateCode::PsPaying));
                gateLog.info(Q_FUNC_INFO, QStringLiteral("Add payment to pay command: %1").arg(payment.ptId));
                share.pay.append(registeredInfo(payment));
            } else {
                moves.append(qMakePair(payment.ptId, PaymentStateCode::PsStatusChecking));
                gateLog.info(Q_FUNC_INFO, QStringLiteral("Add payment to status command: %1").arg(payment.ptId));
                share.status.append(registeredInfo(payment));
            }
            share.payments.append(payment);
        }
        // Reached when all his payments turned out to be deleted.
        if (share.size() == 0)
            continue;

        // On their way from here on, all together: the cycle never reads
        // them again until the answer or the failure moves them on. Payments
        // that could not be marked are not sent, or a later tick would send
        // them a second time.
        if (!db->changePaymentStates(moves, PaymentResultCode::Success, QString(), it.key())) {
            gateLog.error(Q_FUNC_INFO, QStringLiteral("The payments of user %1 could not be marked as sent; they "
                                                      "wait for the next cycle")
                                           .arg(it.key()));
            continue;
        }
        moved = true;

        // Signed with the key of the payments' owner, who need not be the bound operator. The
        // member authInfo and sendRequest are therefore not used here.
        Request request{AuthInfo(it.value())};
        Command command;
        // Two or more orders of any kinds share a batch: one check and one status make a size of
        // 2. A single order goes out as its own command, and since exactly one list then holds one
        // entry, the first() calls below always find it.
        if (share.size() >= 2) {
            gateLog.info(Q_FUNC_INFO, QStringLiteral("Doing Batch command"));
            command = Utillity::comBatch(objectName(), share.payments);
            auto *batch = new BatchCommand;
            batch->check = share.check;
            batch->cashin = share.cashin;
            batch->pay = share.pay;
            batch->status = share.status;
            request.setCommand(batch);
        } else if (!share.check.isEmpty()) {
            gateLog.info(Q_FUNC_INFO, QStringLiteral("Doing Check command"));
            command = Utillity::comCheckPayment(objectName(), share.payments.first());
            auto *check = new CheckCommand;
            check->async = false;
            check->timeout = GatewayTimeout;
            check->payment = share.check.first();
            request.setCommand(check);
        } else if (!share.cashin.isEmpty()) {
            gateLog.info(Q_FUNC_INFO, QStringLiteral("Doing Cashin command"));
            command = Utillity::comCashin(objectName(), share.payments.first());
            auto *cashin = new CashinCommand;
            cashin->payment = share.cashin.first();
            cashin->timeout = 0;
            request.setCommand(cashin);
        } else if (!share.pay.isEmpty()) {
            gateLog.info(Q_FUNC_INFO, QStringLiteral("Doing Pay command"));
            command = Utillity::comPayPayment(objectName(), share.payments.first());
            auto *pay = new PayCommand;
            pay->async = false;
            pay->timeout = GatewayTimeout;
            pay->payment = share.pay.first();
            request.setCommand(pay);
        } else {
            gateLog.info(Q_FUNC_INFO, QStringLiteral("Doing Status command"));
            command = Utillity::comStatusPayment(objectName(), share.payments.first());
            auto *status = new StatusCommand;
            status->payment = share.status.first();
            request.setCommand(status);
        }
        // One request for each operator and tick, posted only after his payments were marked.
        post(command, request);
    }
    // Raised once after all operators, so listeners refresh a single time however many payments
    // moved.
    if (moved)
        emit paymentsChanged();
}
