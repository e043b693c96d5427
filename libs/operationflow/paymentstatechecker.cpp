#include "paymentstatechecker.h"

#include "flowlog.h"

#include <common/abstractdb.h>
#include <common/registry.h>

#include <QMetaEnum>
#include <QTimer>

namespace {

int pollIntervalMs = 1000;

QString stateKey(PaymentStateCode::CodeId state)
{
    const QMetaObject& meta = PaymentStateCode::staticMetaObject;
    const QMetaEnum codes = meta.enumerator(meta.indexOfEnumerator("CodeId"));
    return QString::fromLatin1(codes.valueToKey(state));
}

} // namespace

PaymentStateChecker::PaymentStateChecker()
    : m_timer(new QTimer)
{
    connect(m_timer, &QTimer::timeout, this, &PaymentStateChecker::onTimerTick);
}

PaymentStateChecker::~PaymentStateChecker()
{
    m_timer->deleteLater();
}

void PaymentStateChecker::setPaymentId(qlonglong paymentId)
{
    m_paymentId = paymentId;
}

void PaymentStateChecker::setUserId(int userId)
{
    m_userId = userId;
}

void PaymentStateChecker::setCompleteStates(QList<PaymentStateCode::CodeId> states)
{
    m_completeStates = states;
}

void PaymentStateChecker::setErrorStates(QList<PaymentStateCode::CodeId> states)
{
    m_errorStates = states;
}

void PaymentStateChecker::setEndWhenGatewayUnreachable(bool end)
{
    m_endWhenGatewayUnreachable = end;
}

void PaymentStateChecker::setEndWhenOperatorHeld(bool end)
{
    m_endWhenOperatorHeld = end;
}

void PaymentStateChecker::start(int ticks)
{
    m_ticksLeft = ticks;
    m_timer->start(pollIntervalMs);
}

void PaymentStateChecker::setPollInterval(int ms)
{
    pollIntervalMs = ms;
}

int PaymentStateChecker::pollInterval()
{
    return pollIntervalMs;
}

void PaymentStateChecker::stop()
{
    if (m_timer->isActive())
        m_timer->stop();
    m_paymentId = 0;
    m_ticksLeft = 0;
    m_userId = -1;
    emit finished();
}

void PaymentStateChecker::onTimerTick()
{
    if (m_paymentId <= 0) {
        stop();
        return;
    }
    const QSharedPointer<AbstractDb> database = Registry::database();
    if (!database) {
        stop();
        return;
    }

    const qlonglong paymentId = m_paymentId;
    const PaymentStateCode::CodeId state = database->getPaymentState(paymentId, m_userId);

    if (m_completeStates.contains(state)) {
        const AttributeList attributes = database->getAttributesById(paymentId, m_userId);
        flowLog.info(Q_FUNC_INFO, QStringLiteral("Checking payment (id = %1) complete").arg(paymentId));
        emit checkingComplete(paymentId, attributes);
        stop();
        return;
    }

    if (m_errorStates.contains(state)) {
        // -1: the database worker takes the active operator.
        const QString text = database->paymentErrorMessage(paymentId, -1);
        flowLog.info(Q_FUNC_INFO, QStringLiteral("Checking payment (id = %1) error %2").arg(QString::number(paymentId), text));
        emit checkingError(paymentId, text);
        stop();
        return;
    }

    if (waitsForUnreachableGateway(*database, state)) {
        flowLog.info(Q_FUNC_INFO, QStringLiteral("Checking payment (id = %1): the gateway cannot be reached")
                                      .arg(paymentId));
        emit checkingError(paymentId, tr("The gateway cannot be reached: the check was not made. Try again when "
                                         "the connection is back."));
        stop();
        return;
    }

    if (waitsForHeldOperator(*database, state)) {
        flowLog.info(Q_FUNC_INFO, QStringLiteral("Checking payment (id = %1): the gateway holds its operator back")
                                      .arg(paymentId));
        emit checkingTimeout(paymentId);
        stop();
        return;
    }

    --m_ticksLeft;
    if (m_ticksLeft > 0)
        return;
    flowLog.info(Q_FUNC_INFO, QStringLiteral("Checking payment (id = %1) timeout. State is %2")
                                  .arg(QString::number(paymentId), stateKey(state)));
    emit checkingTimeout(paymentId);
    stop();
}

bool PaymentStateChecker::waitsForUnreachableGateway(AbstractDb& database, PaymentStateCode::CodeId state) const
{
    return m_endWhenGatewayUnreachable && state == PaymentStateCode::PsPrepared
           && database.findPaymentById(m_paymentId, m_userId).payResultCode
                  == PaymentResultCode::GatewayUnreachable;
}

bool PaymentStateChecker::waitsForHeldOperator(AbstractDb& database, PaymentStateCode::CodeId state) const
{
    // Due to be sent (not on its way): the sweep leaves it out meanwhile.
    const bool due = state == PaymentStateCode::PsPrepared || state == PaymentStateCode::PsChecked
                     || state == PaymentStateCode::PsStatus;
    return m_endWhenOperatorHeld && due && database.hasCachedId(m_userId);
}
