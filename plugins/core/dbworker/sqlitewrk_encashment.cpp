// Encashment reports: the totals of a cash-box period, a range of movement
// ids that an encashment closes. Every figure comes from one read of the
// period's movements; a failed read is logged, leaves the figures at their
// defaults and makes the report one that could not be read.
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"
#include "storedamount.h"
#include "storeddatetime.h"

#include <common/clock.h>
#include <common/utillity.h>

#include <QDateTime>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// Builds the figures of a cash-box period from the movements whose ids lie between its two bounds.
// The two read methods start from an empty report, fix the period and its operator, and then call
// fillAmountsForEncashment, which loads the movements once and folds them into totals and id
// ranges. If asked, it hands the same list on to this method, which counts and sums by operator
// and operation type, so totals and statistic rest on the same rows. Bounds and operator must be
// set before the fill. The two get methods return the report without telling whether the read
// worked.
Statistic SQLiteWrk::statisticOf(const QList<CountedMovement> &movements, qlonglong lastCashIn)
{
    // Summed in cents, so that the totals are the movements' to the cent.
    QMap<int, QMap<int, QPair<int, qint64>>> sums;
    for (const CountedMovement &movement : movements) {
        const CashOperation &operation = movement.operation;
        // Types outside 0 to 4 stay out of the statistic. Type 4 counts only below lastCashIn:
        // with endCBop 120 a stored encashment passes 120 and leaves movement 120 out, while the
        // open period passes 121 and keeps it.
        if (operation.operationType < 0 || operation.operationType > 4
            || (operation.operationType == 4 && operation.id >= lastCashIn))
            continue;
        // The first movement of an operator and type creates the pair as 0 and 0. Two movements of
        // 10.50 and 20.25 then leave count 2 and 3075 cents, handed on below as 30.75.
        QPair<int, qint64> &sum = sums[operation.userId][operation.operationType];
        ++sum.first;
        sum.second += Utillity::toCents(operation.amount);
    }
    Statistic statistic;
    for (auto user = sums.cbegin(); user != sums.cend(); ++user) {
        for (auto kind = user.value().cbegin(); kind != user.value().cend(); ++kind) {
            StatisticItem item;
            item.type = kind.key();
            item.count = kind.value().first;
            item.amount = Utillity::fromCents(kind.value().second);
            statistic.add(item, user.key());
        }
    }
    return statistic;
}

// Needs startCBop, endCBop and userId already set, and id ranges still at their defaults, since
// the loop widens whatever they hold. When the movements cannot be read it returns before changing
// the report.
bool SQLiteWrk::fillAmountsForEncashment(Encashment &encashment, bool withStatistic, bool stopCashInsOneShort)
{
    QList<CountedMovement> movements;
    if (!readCountedMovements(QStringLiteral("cb.id BETWEEN ? AND ?"), {encashment.startCBop, encashment.endCBop},
                              movements))
        return false;

    // Kept in cents like the statistic, and converted once after the loop, so that no rounding
    // builds up from movement to movement.
    qint64 otherUsers = 0;
    qint64 commission = 0;
    for (const CountedMovement &movement : qAsConst(movements)) {
        const CashOperation &operation = movement.operation;
        commission += movement.commissionCents;
        // Signed by direction: other operators putting in 100.00 and taking out 30.00 leave 70.00
        // here. The report's own operator adds nothing to this figure.
        if (operation.userId != encashment.userId)
            otherUsers += operation.toBox ? Utillity::toCents(operation.amount) : -Utillity::toCents(operation.amount);
        // A minimum of 0 means none found yet; a plain qMin would stay at 0 for good. Payments 15,
        // 12 and 20 move the minimum from 15 to 12, and the maximum ends at 20. Only payments of
        // the report's own operator count.
        if (operation.ptId > 0 && operation.userId == encashment.userId) {
            encashment.minPtId = encashment.minPtId > 0 ? qMin(encashment.minPtId, operation.ptId) : operation.ptId;
            encashment.maxPtId = qMax(encashment.maxPtId, operation.ptId);
        }
        // Unlike the payment range above, this one takes in the movements of every operator in the
        // period.
        if (operation.operationId > 0) {
            const int cashIn = int(operation.operationId);
            encashment.minCashInId = encashment.minCashInId > 0 ? qMin(encashment.minCashInId, cashIn) : cashIn;
            encashment.maxCashInId = qMax(encashment.maxCashInId, cashIn);
        }
    }
    encashment.otherUsersAmount = Utillity::fromCents(otherUsers);
    encashment.commission = Utillity::fromCents(commission);
    // A stored encashment's last movement is its own cash-out.
    if (withStatistic)
        encashment.statistic =
            statisticOf(movements, stopCashInsOneShort ? encashment.endCBop : encashment.endCBop + 1);
    return true;
}

// Drops the success flag: after a failed read the caller gets a report with whatever steps did
// succeed, so code that must know uses readEncashmentInfoForCurrentState.
Encashment SQLiteWrk::getEncashmentInfoForCurrentState(bool withStatistic)
{
    Encashment encashment;
    readEncashmentInfoForCurrentState(withStatistic, encashment);
    return encashment;
}

bool SQLiteWrk::readEncashmentInfoForCurrentState(bool withStatistic, Encashment &encashment)
{
    // Every step runs, so that each failure is logged; any one of them
    // leaves a report that could not be read.
    bool read = true;
    encashment = Encashment();
    // Stands as the start date when there is neither an earlier encashment nor a movement to take
    // one from.
    const QDateTime started = Clock::now();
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
        read = false;
    } else if (previous.next()) {
        // One past the last closed movement, so that no movement falls into two periods: an
        // encashment that ended at 120 makes the next start at 121. A null end reads as 0 and
        // gives 1.
        encashment.startCBop = previous.value(0).toLongLong() + 1;
        encashment.startDate = storedDateTime(previous.value(1));
    } else {
        // Before the first encashment the period holds every movement.
        QSqlQuery firstMovement(db);
        if (!firstMovement.exec(QStringLiteral("SELECT id, postDate FROM cashbox ORDER BY id LIMIT 1"))) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find prev encashment date: error in query: %1")
                                          .arg(driverError(firstMovement)));
            read = false;
        } else if (firstMovement.next()) {
            encashment.startCBop = firstMovement.value(0).toLongLong();
            encashment.startDate = storedDateTime(firstMovement.value(1));
        }
    }

    bool foundEnd = false;
    // foundEnd starts as false and is set through the pointer; unless it comes back true, the
    // whole report counts as not read.
    encashment.endCBop =
        getMaxIdForTable(QStringLiteral("id"), QStringLiteral("cashbox"), m_baseConnection, QString(), &foundEnd);
    encashment.postDate = Clock::now();
    // Set before the figures are filled, because the fill tells own movements from those of other
    // operators by it.
    encashment.userId = m_activeUserId;
    QString error;
    const bool amountRead = readCashBalance(encashment.amount, error);
    if (!amountRead)
        sqlLog.error(Q_FUNC_INFO, error);
    // The open period has no closing cash-out yet, so false keeps a type 4 movement at endCBop in
    // the statistic.
    const bool figuresRead = fillAmountsForEncashment(encashment, withStatistic, false);
    return read && foundEnd && amountRead && figuresRead;
}

Encashment SQLiteWrk::getEncashmentInfo(int ecId, bool withStatistic)
{
    Encashment encashment;
    readEncashmentInfo(ecId, withStatistic, encashment);
    return encashment;
}

// True means that the read worked, not that the encashment exists: an unknown ecId also gives
// true, with the report left at its defaults.
bool SQLiteWrk::readEncashmentInfo(int ecId, bool withStatistic, Encashment &encashment)
{
    encashment = Encashment();
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    // A synchronisation record's period names no movement of this box: it is
    // not found.
    const QString statement =
        QStringLiteral("SELECT e.ecId, e.postDate, e.startCBop, e.endCBop, e.amount, e.userId, e.inspector, "
                       "e.serverEcId, cb.postDate FROM encashment e INNER JOIN cashbox cb ON cb.id=e.startCBop "
                       "WHERE e.ecId=?");
    if (!execPrepared(query, statement, {ecId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find encashment: error in query: %1").arg(driverError(query)));
        return false;
    }
    if (!query.next())
        return true;
    // Checked before any other column is taken over, so that an unreadable amount does not leave a
    // half-filled report with a valid ecId.
    if (!storedAmount(query.value(4), encashment.amount)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find encashment: the amount of encashment %1 is no number: "
                                                 "'%2'")
                                      .arg(ecId)
                                      .arg(query.value(4).toString()));
        return false;
    }

    encashment.ecId = query.value(0).toInt();
    encashment.postDate = storedDateTime(query.value(1));
    encashment.startCBop = query.value(2).toLongLong();
    encashment.endCBop = query.value(3).toLongLong();
    encashment.userId = query.value(5).toInt();
    encashment.inspector = query.value(6).toString();
    encashment.serverEcId = query.value(7).toLongLong();
    encashment.startDate = storedDateTime(query.value(8));
    // True leaves the movement at endCBop, the encashment's own cash-out, out of the type 4
    // figures.
    return fillAmountsForEncashment(encashment, withStatistic, true);
}
