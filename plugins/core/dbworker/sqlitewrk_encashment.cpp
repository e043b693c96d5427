// Encashment reports: the totals of a cash-box period, a range of movement
// ids that an encashment closes. Each figure comes from its own query; a
// failed one is logged and leaves its figure at the default.
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"
#include "storeddatetime.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

Statistic SQLiteWrk::getStatisticForOperations(qlonglong first, qlonglong last, bool stopCashInsOneShort)
{
    Statistic statistic;
    const QStringList createIds = getProviderIdsByScheme(QStringList(QStringLiteral("CreateMoneyTransfer")), -1);
    const QStringList grantIds = getProviderIdsByScheme(QStringList(QStringLiteral("GrantMoneyTransfer")), -1);
    const QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);

    // Cash of payments by operator, provider and direction; repeats move no
    // cash of their own and are left out.
    QSqlQuery payments(db);
    const QString paymentStatement =
        QStringLiteral("SELECT pt.providerId, cb.toBox, coalesce(SUM(cb.amount),0), coalesce(COUNT(cb.amount),0), "
                       "pt.userId  FROM payTransaction pt,  (SELECT amount, toBox, ptId, userId FROM cashbox WHERE id "
                       "BETWEEN %1 AND %2 AND ptId>0) cb WHERE pt.ptId=cb.ptId AND pt.userId=cb.userId AND pt.ptId "
                       "NOT IN (SELECT rp.ptId FROM repay rp WHERE rp.userId=pt.userId) GROUP BY pt.userId, "
                       "pt.providerId, cb.toBox ")
            .arg(first)
            .arg(last);
    if (payments.exec(paymentStatement)) {
        while (payments.next()) {
            const QString providerId = payments.value(0).toString();
            StatisticItem item;
            if (createIds.contains(providerId))
                item.type = 2;
            else if (grantIds.contains(providerId))
                item.type = 3;
            else
                item.type = payments.value(1).toInt() == 1 ? 0 : 1;
            item.amount = payments.value(2).toDouble();
            item.count = payments.value(3).toInt();
            if (item.count > 0)
                statistic.add(item, payments.value(4).toInt());
        }
    } else {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find payment operations in cashbox: error in query '%1': %2")
                                      .arg(paymentStatement, driverError(payments)));
    }

    // A stored encashment's last movement is its own cash-out.
    const qlonglong lastCashIn = stopCashInsOneShort ? last - 1 : last;
    QSqlQuery cashIns(db);
    const QString cashInStatement = QStringLiteral("SELECT coalesce(SUM(amount),0), coalesce(COUNT(amount),0), "
                                                   "userId \n FROM cashbox \n WHERE id>=%1 AND id<=%2 AND "
                                                   "operationId>0 \n GROUP BY userId")
                                        .arg(first)
                                        .arg(lastCashIn);
    if (cashIns.exec(cashInStatement)) {
        while (cashIns.next()) {
            StatisticItem item;
            item.type = 4;
            item.amount = cashIns.value(0).toDouble();
            item.count = cashIns.value(1).toInt();
            if (item.count >= 1)
                statistic.add(item, cashIns.value(2).toInt());
        }
    } else {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find sum in cashbox for sitMoneyAdded: error in query '%1': %2")
                                      .arg(cashInStatement, driverError(cashIns)));
    }
    return statistic;
}

void SQLiteWrk::fillAmountsForEncashment(Encashment &encashment)
{
    const QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    const qlonglong first = encashment.startCBop;
    const qlonglong last = encashment.endCBop;

    QSqlQuery payments(db);
    const QString paymentStatement = QStringLiteral("SELECT MIN(ptId), MAX(ptId) FROM cashbox "
                                                    "WHERE userId=%1 AND ptId>0 AND id BETWEEN %2 AND %3")
                                         .arg(encashment.userId)
                                         .arg(first)
                                         .arg(last);
    if (payments.exec(paymentStatement)) {
        if (payments.next()) {
            encashment.minPtId = payments.value(0).toLongLong();
            encashment.maxPtId = payments.value(1).toLongLong();
        }
    } else {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find min max ptId: error in query '%1': %2")
                                      .arg(paymentStatement, driverError(payments)));
    }

    QSqlQuery cashIns(db);
    const QString cashInStatement = QStringLiteral("SELECT MIN(operationId), MAX(operationId) FROM cashbox "
                                                   "WHERE operationId>0 AND id BETWEEN %1 AND %2")
                                        .arg(first)
                                        .arg(last);
    if (cashIns.exec(cashInStatement)) {
        if (cashIns.next()) {
            encashment.minCashInId = cashIns.value(0).toInt();
            encashment.maxCashInId = cashIns.value(1).toInt();
        }
    } else {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find min max operationId: error in query '%1': %2")
                                      .arg(cashInStatement, driverError(cashIns)));
    }

    QSqlQuery others(db);
    const QString otherStatement = QStringLiteral("SELECT SUM(CASE WHEN toBox=1 THEN amount ELSE -1*amount END)  "
                                                  "FROM cashbox  WHERE userId<>%1 AND id BETWEEN %2 AND %3")
                                       .arg(encashment.userId)
                                       .arg(first)
                                       .arg(last);
    if (others.exec(otherStatement)) {
        if (others.next())
            encashment.otherUsersAmount = others.value(0).toDouble();
    } else {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find amount other users: error in query '%1': %2")
                                      .arg(otherStatement, driverError(others)));
    }

    QSqlQuery commission(db);
    const QString commissionStatement =
        QStringLiteral("SELECT SUM(pt.commission)  FROM payTransaction pt, (SELECT ptId, userId FROM cashbox WHERE "
                       "id BETWEEN %1 AND %2 AND ptId>0 AND toBox=1) cb WHERE pt.ptId=cb.ptId AND "
                       "pt.userId=cb.userId       AND pt.ptId NOT IN (SELECT rp.ptId FROM repay rp WHERE "
                       "rp.userId=pt.userId)")
            .arg(first)
            .arg(last);
    if (commission.exec(commissionStatement)) {
        if (commission.next())
            encashment.commission = commission.value(0).toDouble();
    } else {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find commission: error in query '%1': %2")
                                      .arg(commissionStatement, driverError(commission)));
    }
}

Encashment SQLiteWrk::getEncashmentInfoForCurrentState(bool withStatistic)
{
    Encashment encashment;
    const QDateTime started = QDateTime::currentDateTime();
    encashment.startDate = started;
    encashment.postDate = started;
    const QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);

    // The open period starts after the last encashment's own cash-out.
    QSqlQuery previous(db);
    const QString previousStatement =
        QStringLiteral("SELECT coalesce(endCBop, 0), postDate FROM encashment ORDER BY ecId DESC LIMIT 1");
    if (!previous.exec(previousStatement)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find max encashment Id: error in query '%1': %2")
                                      .arg(previousStatement, driverError(previous)));
    } else if (previous.next()) {
        encashment.startCBop = previous.value(0).toLongLong() + 1;
        encashment.startDate = storedDateTime(previous.value(1));
    } else {
        // Before the first encashment the period holds every movement.
        QSqlQuery firstMovement(db);
        if (!firstMovement.exec(QStringLiteral("SELECT id, postDate FROM cashbox ORDER BY id LIMIT 1"))) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find prev encashment date: error in query: %1")
                                          .arg(driverError(firstMovement)));
        } else if (firstMovement.next()) {
            encashment.startCBop = firstMovement.value(0).toLongLong();
            encashment.startDate = storedDateTime(firstMovement.value(1));
        }
    }

    encashment.endCBop =
        getMaxIdForTable(QStringLiteral("id"), QStringLiteral("cashbox"), m_baseConnection, QString());
    encashment.postDate = QDateTime::currentDateTime();
    if (withStatistic)
        encashment.statistic = getStatisticForOperations(encashment.startCBop, encashment.endCBop, false);
    encashment.userId = m_activeUserId;
    encashment.amount = getAmountInCashBox();
    fillAmountsForEncashment(encashment);
    return encashment;
}

Encashment SQLiteWrk::getEncashmentInfo(int ecId, bool withStatistic)
{
    Encashment encashment;
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    // A synchronisation record's period names no movement of this box: it is
    // not found.
    const QString statement =
        QStringLiteral("SELECT e.ecId, e.postDate, e.startCBop, e.endCBop, e.amount, e.userId, e.inspector, "
                       "e.serverEcId, cb.postDate FROM encashment e INNER JOIN cashbox cb ON cb.id=e.startCBop "
                       "WHERE e.ecId=?");
    if (!execPrepared(query, statement, {ecId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find encashment: error in query: %1").arg(driverError(query)));
        return encashment;
    }
    if (!query.next())
        return encashment;

    encashment.ecId = query.value(0).toInt();
    encashment.postDate = storedDateTime(query.value(1));
    encashment.startCBop = query.value(2).toLongLong();
    encashment.endCBop = query.value(3).toLongLong();
    encashment.amount = query.value(4).toDouble();
    encashment.userId = query.value(5).toInt();
    encashment.inspector = query.value(6).toString();
    encashment.serverEcId = query.value(7).toLongLong();
    encashment.startDate = storedDateTime(query.value(8));
    if (withStatistic)
        encashment.statistic = getStatisticForOperations(encashment.startCBop, encashment.endCBop, true);
    fillAmountsForEncashment(encashment);
    return encashment;
}
