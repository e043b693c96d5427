// Payment records, states and polling, and their look-up.
#include "sqllog.h"
#include "sqlitewrk.h"

#include <common/enumkeys.h>

namespace {

QString notBuilt()
{
    return QStringLiteral("Not implemented");
}

} // namespace

qlonglong SQLiteWrk::addPayment(Provider provider, FieldShortInfoList serviceFields, qreal amount, qreal commission,
                                qint32 userId, bool raisePriority, PaymentStateCode::CodeId state,
                                PaymentResultCode::CodeId resultCode, bool onlyCheck, QString comment,
                                qlonglong parentPtId, qint32 parentUserId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return -1;
}

qlonglong SQLiteWrk::addPayment(Payment &payment)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return -1;
}

Payment SQLiteWrk::getPaymentById(qlonglong ptId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return Payment();
}

int SQLiteWrk::getNextPayment(Payment &payment, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return 0;
}

qint32 SQLiteWrk::getPayments(QList<Payment> &payments, int limit, qint32 userId)
{
    payments.clear();
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return 0;
}

QString SQLiteWrk::paymentErrorMessage(qlonglong ptId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return QString();
}

QDateTime SQLiteWrk::paymentPostDate(qlonglong ptId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return QDateTime();
}

bool SQLiteWrk::setPaymentComment(qlonglong ptId, const QString &comment, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

PaymentStateCode::CodeId SQLiteWrk::getPaymentState(qlonglong ptId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return EnumKeys::last<PaymentStateCode::CodeId>();
}

bool SQLiteWrk::changePaymentState(qlonglong ptId, PaymentStateCode::CodeId state,
                                   PaymentResultCode::CodeId resultCode, QString errorMessage, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::processPaymentStatuses(QList<PaymentStatus> &statuses, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::resetPayments(QList<qlonglong> ptIds, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::resetOnlyCheck(qlonglong ptId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

FindedPayment SQLiteWrk::findPaymentById(qlonglong ptId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return FindedPayment();
}

FindedPaymentList SQLiteWrk::findPaymentByStatus(QList<PaymentStateCode::CodeId> &states, bool onlyCheck,
                                                 qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return FindedPaymentList();
}

FindedPaymentList SQLiteWrk::findPaymentsByStatusAndDate(QList<PaymentStateCode::CodeId> &states, QDateTime from,
                                                         QDateTime to, bool onlyCheck, qint32 userId,
                                                         qint32 limit)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return FindedPaymentList();
}

qlonglong SQLiteWrk::getMaxPaymentId(qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return 0;
}

bool SQLiteWrk::updateMaxId(qlonglong maxId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

AttributeList SQLiteWrk::getAttributesById(qlonglong ptId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return AttributeList();
}

FindedPaymentList SQLiteWrk::getNotRegisteredPayments(QList<PaymentStatus> *statuses, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return FindedPaymentList();
}
