// The cash box, encashments, fiscal records and repeats.
#include "sqllog.h"
#include "sqlitewrk.h"

namespace {

QString notBuilt()
{
    return QStringLiteral("Not implemented");
}

} // namespace

int SQLiteWrk::getMaxCashInId()
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return 0;
}

int SQLiteWrk::getMaxEncashmentId()
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return 0;
}

int SQLiteWrk::registerCashIn(double amount, QString inspector, qlonglong serverId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return -1;
}

int SQLiteWrk::registerEncashment(QString inspector, qlonglong serverId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return -1;
}

double SQLiteWrk::getAmountInCashBox()
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return 0;
}

Encashment SQLiteWrk::getEncashmentInfoForCurrentState(bool withStatistic)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return Encashment();
}

Encashment SQLiteWrk::getEncashmentInfo(int ecId, bool withStatistic)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return Encashment();
}

CashRefillInfo SQLiteWrk::getCashRefillInfo(int id)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return CashRefillInfo();
}

void SQLiteWrk::updateLastSyncedEncashment(int ecId, qlonglong serverEcId, int firstServerPtId,
                                           int lastServerPtId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
}

void SQLiteWrk::updateLastSyncedCashIn(int id, qlonglong serverId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
}

bool SQLiteWrk::addFiscalPayment(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::getFiscalPayment(qlonglong ptId, qint32 userId, qint32 &sessionNumber, qint32 &documentNumber)
{
    sessionNumber = 0;
    documentNumber = 0;
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

bool SQLiteWrk::registerPaymentCash(const Payment &payment)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}

QList<CashOperation> SQLiteWrk::getCashOperations(QDateTime from, QDateTime to)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return QList<CashOperation>();
}

bool SQLiteWrk::isRepayed(qlonglong ptId, qint32 userId)
{
    SqlLog::error(Q_FUNC_INFO, notBuilt());
    return false;
}
