#pragma once

#include <operationflow/operationflow_global.h>

#include <common/attribute.h>
#include <common/paymentstatecode.h>

#include <QList>
#include <QObject>

class AbstractDb;
class QTimer;

// Follows one stored payment until its outcome is known: once a second it
// reads the payment's state from the database and ends with complete, error
// or time-out, or is stopped without a result. Every end emits finished();
// the creator connects that to deleteLater().
//
// A check may be told to end as an error as soon as its request came back
// without reaching the gateway: nothing would answer it before the time-out.
// A payment may be told to end as a time-out as soon as it waits to be sent
// while the gateway holds its operator back: nothing is sent for him until
// the gateway accepts him again.
class OPERATIONFLOW_EXPORT PaymentStateChecker : public QObject
{
    Q_OBJECT

public:
    PaymentStateChecker();
    ~PaymentStateChecker() override;

    void setPaymentId(qlonglong paymentId);
    void setUserId(int userId);
    void setCompleteStates(QList<PaymentStateCode::CodeId> states);
    void setErrorStates(QList<PaymentStateCode::CodeId> states);
    void setEndWhenGatewayUnreachable(bool end);
    void setEndWhenOperatorHeld(bool end);

    // Polls once a poll interval; ticks polls without a final state end in a
    // time-out.
    void start(int ticks);

    // The time between two polls of every checker started from now on: one
    // second. Shorter only where a time-out has to come quickly, as in tests.
    static void setPollInterval(int ms);
    static int pollInterval();

public slots:
    // Ends the following without a result and emits finished().
    void stop();

signals:
    void checkingComplete(qlonglong ptId, AttributeList paymentAttributes);
    void checkingError(qlonglong ptId, QString errorMessage);
    void checkingTimeout(qlonglong ptId);
    void finished();

private slots:
    void onTimerTick();

private:
    // Whether the payment waits, prepared, for a gateway that did not answer.
    bool waitsForUnreachableGateway(AbstractDb& database, PaymentStateCode::CodeId state) const;
    // Whether the payment waits to be sent while its operator is held back.
    bool waitsForHeldOperator(AbstractDb& database, PaymentStateCode::CodeId state) const;

    QTimer* m_timer = nullptr;
    int m_ticksLeft = 0;
    qlonglong m_paymentId = 0;
    int m_userId = -1;
    QList<PaymentStateCode::CodeId> m_completeStates;
    QList<PaymentStateCode::CodeId> m_errorStates;
    bool m_endWhenGatewayUnreachable = false;
    bool m_endWhenOperatorHeld = false;
};
