/*
 * Places a payment row's gateway request in one of six stages with SQL text meant for larger
 * queries, and turns the stage word such a query answers back into a PaymentInRequest. The words
 * below join the two directions: stage() writes them into its CASE, the quoted lists are compared
 * with its result and read() recognises them. begin() must run before stage(), which binds the
 * run's mark and start.
 */
#include "paymentrequests.h"

#include <common/enumkeys.h>
#include <common/paymentstatecode.h>

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <iterator>

namespace {

// A request without an answer for this long is taken for lost: its payment
// is sent again.
const QString unanswered = QStringLiteral("10 minutes");

const QString none = QStringLiteral("none");
const QString held = QStringLiteral("held");
// Held for the one-time code by a run that ended: never sent.
const QString heldByEndedRun = QStringLiteral("heldleft");
const QString hanging = QStringLiteral("hanging");
// Sent by a run that ended.
const QString left = QStringLiteral("left");
const QString sent = QStringLiteral("sent");

const PaymentStateCode::CodeId states[] = {PaymentStateCode::PsChecking, PaymentStateCode::PsPaying,
                                           PaymentStateCode::PsStatusChecking};

QString quoted(const QStringList &texts)
{
    return QLatin1Char('\'') + texts.join(QStringLiteral("', '")) + QLatin1Char('\'');
}

} // namespace

void PaymentRequests::begin(const QString &now)
{
    m_runStart = now;
    // Two runs may start within the same second: the mark tells them apart.
    m_run = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString PaymentRequests::run() const
{
    return m_run;
}

QString PaymentRequests::stage(QVariantList &values) const
{
    // Bound in the order of the two question marks below: the mark for codeHeldBy, then the start
    // for stateUpdate.
    values << m_run << m_runStart;
    // The first branch that fits wins, so a held request stays held however old it is: its age is
    // tested later. For a run begun at 12:00, at 12:05 a change of 11:58 is left and one of 12:01
    // is sent; at 12:12 both are hanging.
    return QStringLiteral("(CASE WHEN stateId NOT IN (%1) THEN '%2' WHEN codeHeldBy = ? THEN '%3' WHEN codeHeldBy "
                          "!= '' THEN '%4' WHEN stateUpdate < datetime('now', 'localtime', '-%5') THEN '%6' WHEN "
                          "stateUpdate < ? THEN '%7' ELSE '%8' END)")
        .arg(requestStates(), none, held, heldByEndedRun, unanswered, hanging, left, sent);
}

QString PaymentRequests::heldStage()
{
    return held;
}

QString PaymentRequests::heldByEndedRunStage()
{
    return heldByEndedRun;
}

QString PaymentRequests::dropped()
{
    return quoted({hanging, heldByEndedRun});
}

QString PaymentRequests::notInRequest()
{
    return quoted({none, hanging, heldByEndedRun});
}

QString PaymentRequests::leftOrHanging()
{
    return quoted({left, hanging});
}

QString PaymentRequests::sentAgainAt()
{
    // A change at 12:00 gives 12:10 when read at 12:04, and 12:30 when read at 12:30.
    return QStringLiteral("max(datetime(stateUpdate, '+%1'), datetime('now', 'localtime'))").arg(unanswered);
}

PaymentInRequest PaymentRequests::read(const QString &stage, const QDateTime &sentAgainAt)
{
    PaymentInRequest request;
    if (stage == held) {
        request.stage = PaymentInRequest::Held;
    } else if (stage == heldByEndedRun) {
        request.stage = PaymentInRequest::HeldByEndedRun;
    } else if (stage == hanging || stage == left || stage == sent) {
        // A request left by an ended run also reads as Sent; byEndedRun tells the two apart.
        request.stage = stage == hanging ? PaymentInRequest::Hanging : PaymentInRequest::Sent;
        request.byEndedRun = stage == left;
        request.sentAgainAt = sentAgainAt;
    }
    return request;
}

bool PaymentRequests::isRequestState(PaymentStateCode::CodeId state)
{
    return std::find(std::begin(states), std::end(states), state) != std::end(states);
}

QString PaymentRequests::requestStates()
{
    QStringList keys;
    for (const PaymentStateCode::CodeId state : states)
        keys << EnumKeys::key(state);
    return quoted(keys);
}
