#include "paymentrequests.h"

#include <common/enumkeys.h>
#include <common/paymentstatecode.h>

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

// A request without an answer for this long is taken for lost: its payment
// is sent again.
const QString unanswered = QStringLiteral("10 minutes");

const QString none = QStringLiteral("none");
const QString held = QStringLiteral("held");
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
}

void PaymentRequests::hold(qint32 userId, const QList<qlonglong> &ptIds)
{
    for (const qlonglong ptId : ptIds)
        m_held.insert(qMakePair(userId, ptId));
}

void PaymentRequests::release(qint32 userId, const QList<qlonglong> &ptIds)
{
    for (const qlonglong ptId : ptIds)
        m_held.remove(qMakePair(userId, ptId));
}

QString PaymentRequests::stage(QVariantList &values) const
{
    // The held payments as one text, ",operator:number," each, so that the
    // statement stays the same whatever is held.
    QString heldKeys = QStringLiteral(",");
    for (const auto &payment : m_held)
        heldKeys += QStringLiteral("%1:%2,").arg(payment.first).arg(payment.second);
    values << heldKeys << m_runStart;
    return QStringLiteral("(CASE WHEN stateId NOT IN (%1) THEN '%2' WHEN instr(?, ',' || userId || ':' || ptId || "
                          "',') > 0 THEN '%3' WHEN stateUpdate < datetime('now', 'localtime', '-%4') THEN '%5' WHEN "
                          "stateUpdate < ? THEN '%6' ELSE '%7' END)")
        .arg(requestStates(), none, held, unanswered, hanging, left, sent);
}

QString PaymentRequests::heldStage()
{
    return held;
}

QString PaymentRequests::hangingStage()
{
    return hanging;
}

QString PaymentRequests::notInRequest()
{
    return quoted({none, hanging});
}

QString PaymentRequests::leftOrHanging()
{
    return quoted({left, hanging});
}

QString PaymentRequests::sentAgainAt()
{
    return QStringLiteral("max(datetime(stateUpdate, '+%1'), datetime('now', 'localtime'))").arg(unanswered);
}

PaymentInRequest PaymentRequests::read(const QString &stage, const QDateTime &sentAgainAt)
{
    PaymentInRequest request;
    if (stage == held) {
        request.stage = PaymentInRequest::Held;
    } else if (stage == hanging || stage == left || stage == sent) {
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
