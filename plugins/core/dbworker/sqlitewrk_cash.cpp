// The cash box (movements, cash-ins, encashments and their synchronisation
// with the gateway's numbers), fiscal records and repeats.
#include "paymentxml.h"
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"
#include "storedamount.h"
#include "storeddatetime.h"

#include <common/clock.h>
#include <common/enumkeys.h>
#include <common/utillity.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

// Logs a transaction that could not begin.
bool beginTransaction(QSqlDatabase &db, const char *signature)
{
    // The callers return at once on false and do not roll back, because no transaction has been
    // opened at that point.
    if (db.transaction())
        return true;
    sqlLog.error(signature, QStringLiteral("Error begin transaction: %1").arg(db.lastError().text()));
    return false;
}

// The payment scheme of money-transfer pay-outs, letter case ignored.
const char payOutScheme[] = "GrantMoneyTransfer";

// The parts run from year to second with fixed widths, so comparing two such strings as text also
// compares them in time. The day bounds in readCashOperations depend on this form.
QString now()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// Each cashbox row stores the balance after its own movement, so the row with the highest id holds
// the current one and nothing has to be summed. An empty table is a box with 0 in it and counts as
// success. The text in error is only set on false; logging it is left to the callers, so that the
// log names their own signature.
bool SQLiteWrk::readCashBalance(double &balance, QString &error)
{
    balance = 0;
    // The second argument keeps Qt from opening a closed connection as a side effect of looking it
    // up. A query on a closed connection then fails and is reported as an error.
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    if (!query.exec(QStringLiteral("SELECT balance, id FROM cashbox ORDER BY id DESC LIMIT 1"))) {
        error = QStringLiteral("Error find getAmountInCashBox: error in query: %1").arg(driverError(query));
        return false;
    }
    if (query.next() && !storedAmount(query.value(0), balance)) {
        error = QStringLiteral("Error find getAmountInCashBox: the balance of movement %1 is no number: '%2'")
                    .arg(query.value(1).toLongLong())
                    .arg(query.value(0).toString());
        return false;
    }
    return true;
}

// A failed query gives 0, just as an empty box does. Code that has to tell the two apart must use
// readAmountInCashBox.
double SQLiteWrk::getAmountInCashBox()
{
    double balance = 0;
    QString error;
    if (!readCashBalance(balance, error))
        sqlLog.error(Q_FUNC_INFO, error);
    return balance;
}

// The amount may only be used when true comes back: on a failed query it has already been
// overwritten with 0.
bool SQLiteWrk::readAmountInCashBox(double &amount)
{
    QString error;
    if (readCashBalance(amount, error))
        return true;
    sqlLog.error(Q_FUNC_INFO, error);
    return false;
}

// Appends one movement to the chain and returns its id, or -1 when nothing was written. The new
// row carries the running balance: with 100 in the box, taking out 30 stores amount 30, toBox 0
// and balance 70. It opens no transaction of its own, because SQLite does not nest them and
// several callers already hold one. Those callers must roll back when the result is not positive.
qlonglong SQLiteWrk::registerCashOperation(double amount, bool toBox, qlonglong ptId, int operationId, int encId,
                                           qint32 userId)
{
    // The value -1 stands for the active user. It is replaced before the insert, so that the row
    // names a real user and can later be joined to its payment by ptId and userId.
    if (userId == -1)
        userId = m_activeUserId;

    // A negative amount would move the balance the other way than the
    // movement says. Compared in cents like the balance: taking a box of a
    // few binary units below zero is taking nothing.
    if (!std::isfinite(amount) || Utillity::toCents(amount) < 0) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("wrong amount for cash operation: %1").arg(amount));
        return -1;
    }

    // A balance that could not be read must not restart the chain at 0.
    double cash = 0;
    QString error;
    // The balance and the highest id are both read before the insert and the new row is built from
    // them. Another movement written in between would leave this row with a stale balance, so the
    // steps belong in one transaction wherever other rows depend on them.
    if (!readCashBalance(cash, error)) {
        sqlLog.error(Q_FUNC_INFO, error);
        return -1;
    }
    const double balance = toBox ? cash + amount : cash - amount;
    // In cents: 0.7 + 0.1 - 0.8 is a few binary units below zero, and such a
    // box still holds its 0.80.
    if (Utillity::toCents(balance) < 0) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("not enough money for cash operation!"));
        return -1;
    }

    bool found = false;
    // The new id is one above the highest stored one, which keeps the newest movement last in id
    // order, as readCashBalance expects. If found stays false, the number returned is no basis for
    // an id and nothing is inserted.
    const qlonglong id = getMaxIdForTable(QStringLiteral("id"), QStringLiteral("cashbox"), m_baseConnection,
                                          QString(), &found)
                         + 1;
    if (!found)
        return -1;

    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement = QStringLiteral(
        "INSERT INTO cashbox (id, amount, toBox, ptId, operationId, encId, userId, balance, postDate) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!execPrepared(query, statement,
                      {id, amount, toBox ? 1 : 0, ptId, operationId, encId, userId, balance, now()})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error insert record to cashbox table: error in query '%1': %2")
                                      .arg(statement, driverError(query)));
        return -1;
    }
    return id;
}

// Moves the cash that belongs to a payment. For an ordinary provider the given amount goes into
// the box; for a pay-out provider the given amount is ignored and replaced by the one read from
// serviceFields. The pay-out branch can write up to three changes, so the caller has to hold a
// transaction and roll back on false.
bool SQLiteWrk::registerCashForPayment(qlonglong ptId, double amount, const QString &providerId,
                                       const FieldShortInfoList &serviceFields, qint32 userId)
{
    bool toBox = true;
    if (isPayOutProvider(providerId)) {
        // A money transfer paid out: the cash leaves the box, and the
        // transfer's own amount is what is paid. Nothing is handed out on an
        // amount not read, and nothing is said to be handed out.
        toBox = false;
        // Written as a negated comparison so that NaN is refused together with zero and negative
        // amounts.
        if (!payOutAmount(serviceFields, amount) || !(amount > 0)) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Pay-out %1 of user %2 holds no amount to hand out: no cash moves")
                                          .arg(ptId)
                                          .arg(userId));
            return false;
        }
    }
    // An ordinary payment without a positive amount moves no cash and is still a success: no row
    // is written and the balance stays as it is.
    if (!(amount > 0))
        return true;
    if (registerCashOperation(amount, toBox, ptId, 0, 0, userId) <= 0)
        return false;
    // A pay-out also needs its flag and its order row. If recording them fails, the movement has
    // already been inserted and only the caller's rollback takes it back.
    return toBox || recordPayOutCashOut(ptId, userId == -1 ? m_activeUserId : userId);
}

// Marks the pay-out as handed out and opens its order as not yet printed. The flag is what makes a
// second registerPayOutCash stop early, and both it and the order row must land in the same
// transaction as the cash movement.
bool SQLiteWrk::recordPayOutCashOut(qlonglong ptId, qint32 userId)
{
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString handedOut = QStringLiteral("UPDATE payTransaction SET cashHandedOut=1 WHERE ptId=? AND userId=?");
    const QString order = QStringLiteral("INSERT INTO payOutOrder (ptId, userId, printed) VALUES (?, ?, 0)");
    // Both statements take ptId and userId in the same order, which is why one list of values
    // serves them both. A new statement in this loop has to keep that order.
    for (const QString &statement : {handedOut, order}) {
        if (!execPrepared(query, statement, {ptId, userId})) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error record the cash-out of pay-out %1 of user %2: %3\n%4")
                                          .arg(ptId)
                                          .arg(userId)
                                          .arg(driverError(query), statement));
            return false;
        }
    }
    return true;
}

// Records that the cash-out order was printed. Calling it again for the same pay-out is harmless
// to the data: the row already exists and printed is set to 1 once more.
bool SQLiteWrk::setPayOutOrderPrinted(qlonglong ptId, qint32 userId)
{
    if (userId == -1)
        userId = m_activeUserId;
    // Only an order that is due: its pay-out's cash has left the box.
    const FindedPayment payOut = findPaymentById(ptId, userId);
    if (!payOut.payOut || !payOut.cashHandedOut) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Payment %1 of user %2 is no pay-out whose cash was handed out")
                                      .arg(ptId)
                                      .arg(userId));
        return false;
    }
    // A pay-out handed out before orders were recorded gets its row now.
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    // The conflict clause turns the insert into an update when recordPayOutCashOut has already
    // stored the order with printed 0. SQLite accepts the clause only with a unique index on
    // userId and ptId, so the table must keep one.
    const QString statement = QStringLiteral("INSERT INTO payOutOrder (ptId, userId, printed) VALUES (?, ?, 1) "
                                             "ON CONFLICT (userId, ptId) DO UPDATE SET printed = 1");
    if (!execPrepared(query, statement, {ptId, userId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error record the cash-out order of pay-out %1 of user %2 as "
                                                 "printed: %3")
                                      .arg(ptId)
                                      .arg(userId)
                                      .arg(driverError(query)));
        return false;
    }
    sqlLog.info(Q_FUNC_INFO, QStringLiteral("Cash-out order of pay-out %1 of user %2 printed").arg(ptId).arg(userId));
    return true;
}

bool SQLiteWrk::isPayOutProvider(const QString &providerId)
{
    return getProviderPaymentSchemas(providerId).contains(QLatin1String(payOutScheme), Qt::CaseInsensitive);
}

// Fills the list with the ids of the providers whose scheme is the pay-out one. Both sides of the
// comparison are lower-cased, to match the case-insensitive test in isPayOutProvider. On false the
// list is empty, which must not be read as there being no such provider.
bool SQLiteWrk::payOutProviders(QStringList &providerIds)
{
    providerIds.clear();
    const QString statement =
        QStringLiteral("SELECT DISTINCT providerId FROM providerPaySchemas WHERE lower(paySchema)=?");
    QString error;
    QSqlQuery *query =
        repeatedQuery(m_staticConnection, statement, {QString::fromLatin1(payOutScheme).toLower()}, error);
    if (!query) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error find pay-out providers: error in query '%1': %2").arg(statement, error));
        return false;
    }
    while (query->next())
        providerIds.append(query->value(0).toString());
    // The query is reached through a pointer and is not deleted here. Finishing it releases the
    // result set, so that the statement does not stay active on the connection after the last row.
    query->finish();
    return true;
}

// Hands out the cash of a pay-out the gateway has completed. The payment is read, checked and
// marked within one transaction, so the decision and the movement rest on the same state. A
// repeated call finds cashHandedOut set and returns true without a second movement; true therefore
// means that the cash is out, not that this call moved it.
bool SQLiteWrk::registerPayOutCash(qlonglong ptId, qint32 userId)
{
    if (userId == -1)
        userId = m_activeUserId;
    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    if (!beginTransaction(db, Q_FUNC_INFO))
        return false;

    QSqlQuery payment(db);
    const QString paymentStatement = QStringLiteral(
        "SELECT data, providerId, stateId, onlyCheck, cashHandedOut FROM payTransaction WHERE ptId=? AND userId=?");
    if (!execPrepared(payment, paymentStatement, {ptId, userId}) || !payment.next()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Pay-out %1 of user %2 not found").arg(ptId).arg(userId));
        db.rollback();
        return false;
    }
    const QString providerId = payment.value(1).toString();
    // Only what the gateway has paid leaves the box.
    if (payment.value(2).toString() != EnumKeys::key(PaymentStateCode::PsComplete) || payment.value(3).toInt() != 0
        || !isPayOutProvider(providerId)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Payment %1 of user %2 is no pay-out paid by the gateway (state %3)")
                                      .arg(ptId)
                                      .arg(userId)
                                      .arg(payment.value(2).toString()));
        db.rollback();
        return false;
    }

    // Once per pay-out.
    if (payment.value(4).toInt() != 0) {
        // Nothing has been written yet; the rollback only ends the transaction, so that the
        // connection is free for the next one.
        db.rollback();
        return true;
    }

    FieldShortInfoList fields;
    FieldShortInfoList serviceFields;
    PaymentXml::dataFromXml(payment.value(0).toString(), fields, serviceFields);
    // The 0 is a placeholder: the provider was found above to be a pay-out one, so
    // registerCashForPayment reads the real amount from serviceFields. The commit is tried only
    // after the movement, the flag and the order have all been written.
    if (!registerCashForPayment(ptId, 0, providerId, serviceFields, userId) || !db.commit()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Cash-out of pay-out %1 of user %2 refused").arg(ptId).arg(userId));
        db.rollback();
        return false;
    }
    return true;
}

// Refunds a payment in cash. The stored payment decides whether a refund is allowed, while the
// amount and the comment come from the payment passed in. The checks run before the first write,
// and each refusal ends the transaction.
bool SQLiteWrk::registerPaymentCash(const Payment &payment)
{
    const qint32 userId = payment.userId == -1 ? m_activeUserId : payment.userId;
    // The cash that came in for the payment was rounded to cents; the same
    // goes back out.
    const double amount = Utillity::roundOur(payment.provider.rate.convertGateToDealer(payment.amount), 2);

    // The cash-out, the comment, the returned state and the return check due
    // stand or fall together.
    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    if (!beginTransaction(db, Q_FUNC_INFO))
        return false;
    const FindedPayment stored = findPaymentById(payment.ptId, userId);
    if (stored.ptId <= 0) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Payment %1 of user %2 not found for refund").arg(payment.ptId).arg(userId));
        db.rollback();
        return false;
    }
    // Read in the transaction: a payment refunded meanwhile, or one whose
    // state moved on, keeps its cash.
    if (!stored.isRefundable()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Payment %1 of user %2 is not refundable in state %3")
                                      .arg(payment.ptId)
                                      .arg(userId)
                                      .arg(PaymentStateCode::toKey(stored.stateId)));
        db.rollback();
        return false;
    }
    // What came in for it cannot be told: nothing goes back out on it.
    if (!stored.figuresRead()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Payment %1 of user %2 is not refunded: its amount or commission "
                                                 "could not be read")
                                      .arg(payment.ptId)
                                      .arg(userId));
        db.rollback();
        return false;
    }
    // The refund is refused when the box holds less than the amount. An amount of exactly 0 passes
    // and still leaves a movement, so the refund can be seen in the chain.
    if (registerCashOperation(amount, false, payment.ptId, 0, 0, userId) <= 0) {
        db.rollback();
        return false;
    }
    setPaymentComment(payment.ptId, payment.comment, userId);
    QSqlQuery due(db);
    const QString dueStatement = QStringLiteral("INSERT INTO refundReturn (ptId, userId, printed) VALUES (?, ?, 0)");
    // The result code and the error text are passed on as stored, so the change to the returned
    // state keeps them. The conditions run from left to right: the return check is recorded only
    // after the state has changed, and the commit comes last.
    if (!changePaymentState(payment.ptId, PaymentStateCode::PsReturned, stored.payResultCode, stored.errorMsg,
                            userId)
        || !execPrepared(due, dueStatement, {payment.ptId, userId}) || !db.commit()) {
        // The query has an error of its own only if the insert ran and failed. After a failed
        // state change it was never executed, and logging it would print an empty reason.
        if (due.lastError().isValid())
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error record the return check of payment %1 of user %2 as "
                                                     "due: %3")
                                          .arg(payment.ptId)
                                          .arg(userId)
                                          .arg(driverError(due)));
        db.rollback();
        return false;
    }
    return true;
}

int SQLiteWrk::getMaxCashInId()
{
    return int(getMaxIdForTable(QStringLiteral("id"), QStringLiteral("toBoxOperation"), m_baseConnection, QString()));
}

int SQLiteWrk::getMaxEncashmentId()
{
    return int(getMaxIdForTable(QStringLiteral("ecId"), QStringLiteral("encashment"), m_baseConnection, QString()));
}

// Takes cash in outside of a payment. Returns the id of the new toBoxOperation row, 0 when the
// amount is not positive and nothing was done, or -1 when a step failed and everything was rolled
// back.
int SQLiteWrk::registerCashIn(double amount, QString inspector, qlonglong serverId, qint32 userId)
{
    if (!(amount > 0))
        return 0;
    if (userId == -1)
        userId = m_activeUserId;

    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    if (!beginTransaction(db, Q_FUNC_INFO))
        return -1;
    bool found = false;
    const int id = int(getMaxIdForTable(QStringLiteral("id"), QStringLiteral("toBoxOperation"), m_baseConnection,
                                        QString(), &found))
                   + 1;
    if (!found) {
        db.rollback();
        return -1;
    }

    QSqlQuery query(db);
    const QString statement = QStringLiteral(
        "INSERT INTO toBoxOperation (id, amount, userId, inspector, serverId, postDate) VALUES (?, ?, ?, ?, ?, ?)");
    if (!execPrepared(query, statement, {id, amount, userId, inspector, serverId, now()})) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error insert record to toBoxOperation table: error in query '%1': %2")
                         .arg(statement, driverError(query)));
        db.rollback();
        return -1;
    }
    // The movement carries the cash-in's id as operationId and 0 for the payment and the
    // encashment. readCountedMovements recognises a cash-in by exactly this, giving it type 4.
    if (registerCashOperation(amount, true, 0, id, 0, userId) <= 0 || !db.commit()) {
        db.rollback();
        return -1;
    }
    return id;
}

// Empties the box: the whole balance leaves it as one movement, and the encashment row keeps the
// range of cashbox ids it covers. Returns the new ecId. The result is -1 when the balance could
// not be read or the final movement or commit failed, and -2 when the transaction, the ids or the
// encashment row failed. An empty box is allowed and gives an encashment of 0.
int SQLiteWrk::registerEncashment(QString inspector, qlonglong serverId, qint32 userId)
{
    if (userId == -1)
        userId = m_activeUserId;

    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    if (!beginTransaction(db, Q_FUNC_INFO))
        return -2;
    // Read inside the transaction, so that the period's bounds and the
    // amount are those of the movement it stores.
    double amount = 0;
    QString error;
    if (!readCashBalance(amount, error)) {
        sqlLog.error(Q_FUNC_INFO, error);
        db.rollback();
        return -1;
    }
    bool foundEnd = false;
    bool foundMovement = false;
    bool foundId = false;
    // A period starts right after the highest end stored so far, so that no movement is counted in
    // two encashments. With a last end of 10 and a highest cashbox id of 14, the new period runs
    // from 11 to 15.
    const qlonglong startCBop = getMaxIdForTable(QStringLiteral("endCBop"), QStringLiteral("encashment"),
                                                 m_baseConnection, QString(), &foundEnd)
                                + 1;
    // This is the id that the encashment's own movement will get, as registerCashOperation also
    // takes the highest id plus one. No other cashbox row may be inserted between this line and
    // that call, or the stored end would point at the wrong movement.
    const qlonglong endCBop = getMaxIdForTable(QStringLiteral("id"), QStringLiteral("cashbox"), m_baseConnection,
                                               QString(), &foundMovement)
                              + 1;
    const int ecId = int(getMaxIdForTable(QStringLiteral("ecId"), QStringLiteral("encashment"), m_baseConnection,
                                          QString(), &foundId))
                     + 1;
    if (!foundEnd || !foundMovement || !foundId) {
        db.rollback();
        return -2;
    }

    QSqlQuery query(db);
    const QString statement = QStringLiteral(
        "INSERT INTO encashment (ecId, amount, userId, inspector, startCBop, endCBop, serverEcId, postDate) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    if (!execPrepared(query, statement, {ecId, amount, userId, inspector, startCBop, endCBop, serverId, now()})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error insert record to encashment table: error in query '%1': %2")
                                      .arg(statement, driverError(query)));
        db.rollback();
        return -2;
    }
    // The amount is the balance read above in the same transaction, so the movement leaves a
    // balance of 0 and the next period starts from an empty box.
    if (registerCashOperation(amount, false, 0, 0, ecId, userId) <= 0 || !db.commit()) {
        db.rollback();
        return -1;
    }
    return ecId;
}

// The result of the read is dropped, so an unknown id cannot be told from a failed read.
// readCashRefillInfo makes that difference.
CashRefillInfo SQLiteWrk::getCashRefillInfo(int id)
{
    CashRefillInfo info;
    readCashRefillInfo(id, info);
    return info;
}

// False means that the query failed or the amount is unreadable. An id that does not exist gives
// true with a default CashRefillInfo, so the caller has to look at the contents as well.
bool SQLiteWrk::readCashRefillInfo(int id, CashRefillInfo &cashIn)
{
    cashIn = CashRefillInfo();
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement =
        QStringLiteral("SELECT id, amount, userId, inspector, postDate, serverId FROM toBoxOperation WHERE id=?");
    if (!execPrepared(query, statement, {id})) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error find cash refill: error in query: %1").arg(driverError(query)));
        return false;
    }
    if (!query.next())
        return true;
    // The amount is checked before the other fields are filled, so a refused record does not come
    // back with an id and a user that make it look complete.
    if (!storedAmount(query.value(1), cashIn.amount)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find cash refill: the amount of cash-in %1 is no number: '%2'")
                                      .arg(id)
                                      .arg(query.value(1).toString()));
        return false;
    }
    cashIn.id = query.value(0).toInt();
    cashIn.userId = query.value(2).toInt();
    cashIn.inspector = query.value(3).toString();
    cashIn.postDate = storedDateTime(query.value(4));
    cashIn.serverId = query.value(5).toLongLong();
    return true;
}

// Reads the movements that match the condition, newest first, with their kind and their share of
// commission. The condition is put into the SQL as it is and may use the aliases cb and pt; the
// values belong to its placeholders, in order. The result is complete or empty: one unreadable
// figure clears the list and returns false.
bool SQLiteWrk::readCountedMovements(const QString &condition, const QVariantList &values,
                                     QList<CountedMovement> &movements)
{
    movements.clear();
    const QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    QSqlQuery query(db);
    const QString statement =
        QStringLiteral("SELECT cb.id, cb.amount, cb.toBox, cb.ptId, cb.operationId, cb.encId, cb.userId, cb.postDate, "
                       "cb.balance, pt.providerId, pt.dealerCommission FROM cashbox cb LEFT JOIN payTransaction pt "
                       "ON cb.ptId>0 AND pt.ptId=cb.ptId AND pt.userId=cb.userId WHERE %1 ORDER BY cb.id DESC")
            .arg(condition);
    if (!execPrepared(query, statement, values)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find cash operations: error in query '%1': %2")
                                      .arg(statement, driverError(query)));
        return false;
    }

    // Cash of money transfers is told apart by the provider's payment scheme.
    const QStringList createIds = getProviderIdsByScheme(QStringList(QStringLiteral("CreateMoneyTransfer")), -1);
    const QStringList grantIds = getProviderIdsByScheme(QStringList(QStringLiteral("GrantMoneyTransfer")), -1);
    while (query.next()) {
        CountedMovement movement;
        CashOperation &operation = movement.operation;
        operation.id = query.value(0).toLongLong();
        // A figure that is no number makes no report: none of it is counted.
        double commission = 0;
        // A null commission is normal for a movement without a payment and counts as 0. Only a
        // commission that is present and unreadable rejects the report.
        if (!storedAmount(query.value(1), operation.amount) || !storedAmount(query.value(8), operation.balance)
            || (!query.value(10).isNull() && !storedAmount(query.value(10), commission))) {
            sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find cash operations: movement %1 holds no number: "
                                                     "amount '%2', balance '%3', commission '%4'")
                                          .arg(operation.id)
                                          .arg(query.value(1).toString(), query.value(8).toString(),
                                               query.value(10).toString()));
            movements.clear();
            return false;
        }
        operation.toBox = query.value(2).toInt() > 0;
        operation.ptId = query.value(3).toLongLong();
        operation.operationId = query.value(4).toLongLong();
        operation.encId = query.value(5).toLongLong();
        operation.userId = query.value(6).toInt();
        operation.postDate = storedDateTime(query.value(7));
        const QString providerId = query.value(9).toString();
        // The links are tested in the order encashment, cash-in, payment, and the first positive
        // one sets the type: 5, 4, or one of 0 to 3. For payments, cash coming in is 2 for a
        // created transfer and 0 otherwise; cash going out is 3 for a granted transfer and 1 for a
        // refund. A commission of 1.50 gives 150 cents on type 0 and -150 on its refund, so the
        // two cancel out. Type 3 sets no commission.
        if (operation.encId > 0) {
            operation.operationType = 5;
        } else if (operation.operationId > 0) {
            operation.operationType = 4;
        } else if (operation.ptId > 0) {
            if (operation.toBox)
                operation.operationType = createIds.contains(providerId, Qt::CaseInsensitive) ? 2 : 0;
            else
                operation.operationType = grantIds.contains(providerId, Qt::CaseInsensitive) ? 3 : 1;
            // A refund gives the customer the commission back with the rest.
            if (operation.operationType == 0 || operation.operationType == 2)
                movement.commissionCents = Utillity::toCents(commission);
            else if (operation.operationType == 1)
                movement.commissionCents = -Utillity::toCents(commission);
        }
        movements.append(movement);
    }
    return true;
}

// An empty list may mean either no movements or a failed read; readCashOperations reports which.
QList<CashOperation> SQLiteWrk::getCashOperations(QDateTime from, QDateTime to)
{
    QList<CashOperation> operations;
    readCashOperations(from, to, operations);
    return operations;
}

// Only the dates of from and to count, their times are ignored. The upper bound is the bare date
// of the following day, and as text a bare date sorts before the same date with a time after it.
// BETWEEN therefore takes in the last day up to its final second and leaves out the next day's
// midnight.
bool SQLiteWrk::readCashOperations(const QDateTime &from, const QDateTime &to, QList<CashOperation> &operations)
{
    operations.clear();
    // From the start of the first day to the end of the last one.
    const QString firstDay = from.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString dayAfter = to.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    QList<CountedMovement> movements;
    if (!readCountedMovements(QStringLiteral("cb.postDate BETWEEN ? AND ?"), {firstDay, dayAfter}, movements))
        return false;
    for (const CountedMovement &movement : qAsConst(movements))
        operations.append(movement.operation);
    return true;
}

// Moves the local cash-in numbering up to the given id. With a highest local id of 5 and an id of
// 8, a row 8 with amount 0 is added and the next registerCashIn gets 9. No cashbox movement is
// written, so the balance does not change. If the local ids already reach that far, nothing
// happens.
void SQLiteWrk::updateLastSyncedCashIn(int id, qlonglong serverId)
{
    if (getMaxCashInId() >= id)
        return;
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement =
        QStringLiteral("INSERT INTO toBoxOperation (id, amount, userId, inspector, serverId, postDate) "
                       "VALUES (?, 0, 0, 'sync record', ?, ?)");
    if (!execPrepared(query, statement, {id, serverId, now()})) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error insert record to toBoxOperation table: error in query '%1': %2")
                         .arg(statement, driverError(query)));
    }
}

// Does for encashments what updateLastSyncedCashIn does for cash-ins, but also has to store a
// period. The next registerEncashment starts one above the highest endCBop, so the end found here
// decides which movements it will cover: an end of 42 lets it start at 43.
void SQLiteWrk::updateLastSyncedEncashment(int ecId, qlonglong serverEcId, int firstServerPtId,
                                           int lastServerPtId)
{
    if (getMaxEncashmentId() >= ecId)
        return;

    const QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    qlonglong startCBop = 0;
    qlonglong endCBop = 0;
    QSqlQuery bounds(db);
    if (lastServerPtId != 0) {
        // The period reaches from the movement of the gateway's first payment
        // to that of its last one.
        const QString periodStatement = QStringLiteral(
            "SELECT cb.id, pt.serverPtId FROM cashbox cb, payTransaction pt "
            "WHERE pt.ptId=cb.ptId AND pt.userId=cb.userId AND cb.userId=? AND pt.serverPtId BETWEEN ? AND ? "
            "ORDER BY cb.id");
        if (execPrepared(bounds, periodStatement, {m_activeUserId, firstServerPtId, lastServerPtId})) {
            // Both tests run for each row, since the first and the last payment may be the same
            // one. Rows come in id order, so a payment with several movements, such as a refunded
            // one, leaves its latest id. A payment that is not found leaves its bound at 0.
            while (bounds.next()) {
                const qlonglong serverPtId = bounds.value(1).toLongLong();
                if (serverPtId == firstServerPtId)
                    startCBop = bounds.value(0).toLongLong();
                if (serverPtId == lastServerPtId)
                    endCBop = bounds.value(0).toLongLong();
            }
        }
    } else if (bounds.exec(QStringLiteral("SELECT COALESCE(startCBop,0), COALESCE(endCBop,0) FROM encashment "
                                          "WHERE endCBop<>0 ORDER BY ecId DESC LIMIT 1"))
               && bounds.next()) {
        // Without a last payment the bounds of the latest encashment that has an end are repeated.
        // The highest endCBop stays as it was, so the next period still starts where it would
        // have. With no such encashment both bounds remain 0.
        startCBop = bounds.value(0).toLongLong();
        endCBop = bounds.value(1).toLongLong();
    }

    QSqlQuery query(db);
    const QString statement = QStringLiteral(
        "INSERT INTO encashment (ecId, amount, userId, inspector, startCBop, endCBop, serverEcId, postDate) "
        "VALUES (?, 0, 0, 'sync record', ?, ?, ?, ?)");
    if (!execPrepared(query, statement, {ecId, startCBop, endCBop, serverEcId, now()})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error insert record to encashment table: error in query '%1': %2")
                                      .arg(statement, driverError(query)));
    }
}

// Stores the fiscal session and document number under the payment's ptId and userId. Unlike in the
// cash methods, a userId of -1 is not replaced by the active user, so the caller passes the real
// one; getFiscalPayment looks it up by the same pair.
bool SQLiteWrk::addFiscalPayment(qlonglong ptId, qint32 userId, qint32 sessionNumber, qint32 documentNumber)
{
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement = QStringLiteral(
        "INSERT INTO fiscalPayment (ptId, userId, sessionNumber, documentNumber) VALUES (?, ?, ?, ?)");
    if (!execPrepared(query, statement, {ptId, userId, sessionNumber, documentNumber})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("\"%1\"\n%2").arg(driverError(query), statement));
        return false;
    }
    sqlLog.info(Q_FUNC_INFO, statement);
    return true;
}

// Both numbers are set to 0 first and keep that value whenever false is returned. False covers a
// payment without a fiscal record as well as a failed query; only the latter is logged.
bool SQLiteWrk::getFiscalPayment(qlonglong ptId, qint32 userId, qint32 &sessionNumber, qint32 &documentNumber)
{
    sessionNumber = 0;
    documentNumber = 0;
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement =
        QStringLiteral("SELECT sessionNumber, documentNumber FROM fiscalPayment WHERE ptId=? AND userId=?");
    if (!execPrepared(query, statement, {ptId, userId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("\"%1\"\n%2").arg(driverError(query), statement));
        return false;
    }
    if (!query.next())
        return false;
    sessionNumber = query.value(0).toInt();
    documentNumber = query.value(1).toInt();
    return true;
}

// A payment counts as repeated once a repay row names it as parent, and one such row is enough,
// hence the limit. A failed query is logged and also gives false, so false alone does not prove
// that there was no repeat.
bool SQLiteWrk::isRepayed(qlonglong ptId, qint32 userId)
{
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement = QStringLiteral("SELECT ptId FROM repay WHERE parentPtId=? AND parentUserId=? LIMIT 1");
    if (!execPrepared(query, statement, {ptId, userId})) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error checking repay: error in query '%1': %2").arg(statement, driverError(query)));
        return false;
    }
    return query.next();
}
