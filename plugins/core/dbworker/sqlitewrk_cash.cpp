// The cash box, encashments, fiscal records and repeats.
#include "sqllog.h"
#include "sqlitewrk.h"

#include <common/utillity.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

QString notBuilt()
{
    return QStringLiteral("Not implemented");
}

QString driverError(const QSqlQuery &query)
{
    return query.lastError().text();
}

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool hasScheme(const QStringList &schemes, const QString &scheme)
{
    return schemes.contains(scheme, Qt::CaseInsensitive);
}

// The largest movement id; false when the read failed.
bool maxMovementId(const QSqlDatabase &db, qlonglong &id)
{
    QSqlQuery query(db);
    const QString statement = QStringLiteral("SELECT coalesce(MAX(id),0) FROM cashbox");
    if (!query.exec(statement) || !query.next()) {
        SqlLog::error(Q_FUNC_INFO, QStringLiteral("Error find max id: error in query '%1': %2")
                                       .arg(statement, driverError(query)));
        return false;
    }
    id = query.value(0).toLongLong();
    return true;
}

} // namespace

bool SQLiteWrk::readCashBalance(double &balance, QString &error)
{
    balance = 0;
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    if (!query.exec(QStringLiteral("SELECT balance FROM cashbox ORDER BY id DESC LIMIT 1"))) {
        error = QStringLiteral("Error find getAmountInCashBox: error in query: %1").arg(driverError(query));
        return false;
    }
    if (query.next())
        balance = query.value(0).toDouble();
    return true;
}

double SQLiteWrk::getAmountInCashBox()
{
    double balance = 0;
    QString error;
    if (!readCashBalance(balance, error))
        SqlLog::error(Q_FUNC_INFO, error);
    return balance;
}

qlonglong SQLiteWrk::registerCashOperation(double amount, bool toBox, qlonglong ptId, int operationId, int encId,
                                           qint32 userId)
{
    if (userId == -1)
        userId = m_activeUserId;

    // A negative amount would move the balance the other way than the
    // movement says.
    if (!std::isfinite(amount) || amount < 0) {
        SqlLog::error(Q_FUNC_INFO, QStringLiteral("wrong amount for cash operation: %1").arg(amount));
        return -1;
    }

    // A balance that could not be read must not restart the chain at 0.
    double cash = 0;
    QString error;
    if (!readCashBalance(cash, error)) {
        SqlLog::error(Q_FUNC_INFO, error);
        return -1;
    }
    const double balance = toBox ? cash + amount : cash - amount;
    // In cents: 0.1 + 0.2 - 0.3 is a few units of the last binary digit
    // below zero, and such a box still holds its 0.30.
    if (Utillity::toCents(balance) < 0) {
        SqlLog::error(Q_FUNC_INFO, QStringLiteral("not enough money for cash operation!"));
        return -1;
    }

    const QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    qlonglong maxId = 0;
    if (!maxMovementId(db, maxId))
        return -1;
    const qlonglong id = maxId + 1;

    QSqlQuery query(db);
    const QString statement = QStringLiteral(
        "INSERT INTO cashbox (id, amount, toBox, ptId, operationId, encId, userId, balance, postDate) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const bool prepared = query.prepare(statement);
    query.addBindValue(id);
    query.addBindValue(amount);
    query.addBindValue(toBox ? 1 : 0);
    query.addBindValue(ptId);
    query.addBindValue(operationId);
    query.addBindValue(encId);
    query.addBindValue(userId);
    query.addBindValue(balance);
    query.addBindValue(now());
    if (!prepared || !query.exec()) {
        SqlLog::error(Q_FUNC_INFO, QStringLiteral("Error insert record to cashbox table: error in query '%1': %2")
                                       .arg(statement, driverError(query)));
        return -1;
    }
    return id;
}

bool SQLiteWrk::registerCashForPayment(qlonglong ptId, double amount, const QString &providerId,
                                       const FieldShortInfoList &serviceFields, qint32 userId)
{
    bool toBox = true;
    if (hasScheme(getProviderPaymentSchemas(providerId), QStringLiteral("GrantMoneyTransfer"))) {
        // A money transfer paid out: the cash leaves the box, and the
        // transfer's own amount is what is paid.
        toBox = false;
        for (const FieldShortInfo &field : serviceFields) {
            if (field.name == QLatin1String("amount")) {
                amount = Utillity::roundOur(field.value.toDouble(), 2);
                break;
            }
        }
    }
    if (!(amount > 0))
        return true;
    return registerCashOperation(amount, toBox, ptId, 0, 0, userId) > 0;
}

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
