// Payment records: storing, numbering per operator and the result
// parameters of a payment.
#include "duedocuments.h"
#include "paymentxml.h"
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"

#include <common/clock.h>
#include <common/customervalues.h>
#include <common/enumkeys.h>
#include <common/utillity.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// What storing a payment logs is written under the signature of the store
// with every value given, whichever of its forms was called.
const char addPaymentSignature[] =
    "virtual qlonglong SQLiteWrk::addPayment(Provider, FieldShortInfoList, qreal, qreal, qint32, bool, "
    "PaymentStateCode::CodeId, PaymentResultCode::CodeId, bool, QString, qlonglong, qint32)";

} // namespace

// Column, table and condition are pasted into the SQL as text and not bound, so callers pass names
// and conditions built in code. The result 0 stands both for a table without matching rows and for
// a failed query; a caller that must tell them apart passes ok.
qlonglong SQLiteWrk::getMaxIdForTable(QString column, QString table, QString connectionName, QString condition,
                                      bool *ok)
{
    // MAX over no rows is NULL, which coalesce turns into 0, so that numbering can start at 1.
    const QString statement =
        QStringLiteral("SELECT coalesce(MAX(%1),0) FROM %2 %3")
            .arg(column, table, condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + condition);
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    // An aggregate without GROUP BY yields one row even for an empty table, so a query without a
    // row counts as failed here.
    const bool found = query.exec(statement) && query.next();
    if (ok)
        *ok = found;
    if (!found) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error find max id: error in query '%1': %2").arg(statement, driverError(query)));
        return 0;
    }
    return query.value(0).toLongLong();
}

qlonglong SQLiteWrk::getMaxPaymentId(qint32 userId)
{
    if (userId == -1)
        userId = m_activeUserId;
    // No ok flag is passed, so a failed read looks like an operator without payments.
    // insertPayment reads the number itself to tell the two apart.
    return getMaxIdForTable(QStringLiteral("ptId"), QStringLiteral("payTransaction"), m_baseConnection,
                            QStringLiteral("userId=%1").arg(userId));
}

qlonglong SQLiteWrk::addPayment(Provider provider, FieldShortInfoList serviceFields, qreal amount, qreal commission,
                                qint32 userId, bool raisePriority, PaymentStateCode::CodeId state,
                                PaymentResultCode::CodeId resultCode, bool onlyCheck, QString comment,
                                qlonglong parentPtId, qint32 parentUserId)
{
    // The closing false is receiptDue: a payment stored through this form is not marked as owing a
    // receipt.
    return insertPayment(provider, serviceFields, amount, commission, userId, raisePriority, state, resultCode,
                         onlyCheck, comment, parentPtId, parentUserId, false);
}

// Runs in one transaction: take the next number, insert the row, then either link the repeated
// payment or register the cash. Each failure before the commit rolls back and returns -1. What
// follows the commit, holding the customer's values and raising the priority, no longer changes
// the result.
qlonglong SQLiteWrk::insertPayment(const Provider &provider, const FieldShortInfoList &serviceFields, qreal amount,
                                   qreal commission, qint32 userId, bool raisePriority,
                                   PaymentStateCode::CodeId state, PaymentResultCode::CodeId resultCode,
                                   bool onlyCheck, const QString &comment, qlonglong parentPtId,
                                   qint32 parentUserId, bool receiptDue)
{
    // The payment is numbered and stored under the operator it is for: a
    // number is unique only together with its operator.
    if (userId == -1)
        userId = m_activeUserId;
    // Both field lists go into one XML text; PaymentXml::dataFromXml splits it again when
    // getPayments or resetOnlyCheck reads the row.
    const QString data = PaymentXml::dataToXml(provider.fields, serviceFields);

    QSqlDatabase db = QSqlDatabase::database(m_baseConnection, false);
    // The number is read and used inside the same transaction, so a rollback also gives the number
    // back.
    if (!db.transaction()) {
        sqlLog.error(addPaymentSignature, QStringLiteral("Error add payment: \"%1\"").arg(db.lastError().text()));
        return -1;
    }

    // A number read that failed must not hand out a number already taken.
    bool numbered = false;
    // With 41 as the operator's greatest number this gives 42, and 1 for an operator without
    // payments. A failed read would give 1 as well, which is why numbered is checked next.
    const qlonglong ptId =
        getMaxIdForTable(QStringLiteral("ptId"), QStringLiteral("payTransaction"), m_baseConnection,
                         QStringLiteral("userId=%1").arg(userId), &numbered)
        + 1;
    // A number of 0 or less is refused too, since 0 stands elsewhere for no payment, as in
    // parentPtId and in the test of payment.ptId.
    if (!numbered || ptId <= 0) {
        db.rollback();
        return -1;
    }

    const Rate rate = getRate(provider.providerId, userId);
    // Rounded before use, so that the hash and the stored columns rest on the same amounts.
    const double gateAmount = Utillity::roundOur(amount, 2);
    const double gateCommission = Utillity::roundOur(commission, 2);
    // Converted from the amounts as given and not from the rounded ones, so that rounding happens
    // once.
    const double dealerAmount = Utillity::roundOur(rate.convertGateToDealer(amount), 2);
    const double dealerCommission = Utillity::roundOur(rate.convertGateToDealer(commission), 2);

    // One reading of the clock serves postDate, stateUpdate and the hash. The two equal columns
    // make a prepared payment due at the next polling, see preparedWindow, and getPayments checks
    // the hash against the stored postDate.
    const QDateTime postDate = Clock::now();
    const QString postDateText = postDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString hash = Utillity::getPaymentHash(ptId, provider, gateAmount, gateCommission, userId, postDate);

    QSqlQuery query(db);
    const QString statement = QStringLiteral(
        "INSERT INTO payTransaction (stateId, [data], postDate, stateUpdate, providerId, toPay, onlyCheck, "
        "commission, userId, serverPtId, payResultCode, ptId, dealerToPay, dealerCommission, hash, comment, "
        "receiptDue) \n"
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)");
    // The values follow the column list, serverPtId being the literal 0. toPay is stored without
    // the commission: an amount of 100 with a commission of 3 gives 97 and 3, which getPayments
    // adds up to 100 again. A check-only row gets receiptDue 0; resetOnlyCheck sets it when the
    // payment becomes real.
    if (!execPrepared(query, statement,
                      {EnumKeys::key(state), data, postDateText, postDateText, provider.providerId,
                       Utillity::toPlainAmountText(gateAmount - gateCommission), onlyCheck ? 1 : 0,
                       Utillity::toPlainAmountText(gateCommission), userId, EnumKeys::key(resultCode), ptId,
                       Utillity::toPlainAmountText(dealerAmount - dealerCommission),
                       Utillity::toPlainAmountText(dealerCommission), hash, comment,
                       receiptDue && !onlyCheck ? 1 : 0})) {
        sqlLog.error(addPaymentSignature,
                     QStringLiteral("Error add payment: \"%1\"\n%2").arg(driverError(query), statement));
        db.rollback();
        return -1;
    }

    // With both parent values set this is a repeat, which is linked to its parent and moves no
    // cash. Without a parent a real payment registers the whole dealer amount, commission
    // included.
    if (parentPtId != 0 && parentUserId != 0) {
        // The payment repeated says so itself too: once repeated, its
        // customer's money is no longer owed.
        QSqlQuery repay(db);
        // The values go in by position, without column names, so their order must match that of
        // the table: the new payment first, then its parent.
        const QString repayStatement = QStringLiteral("INSERT INTO repay VALUES (?, ?, ?, ?)");
        const QString repeatedStatement =
            QStringLiteral("UPDATE payTransaction SET repeated=1 WHERE ptId=? AND userId=?");
        // The second statement runs only after the first succeeded, so the error text and
        // lastQuery() below belong to the one that failed.
        if (!execPrepared(repay, repayStatement, {ptId, userId, parentPtId, parentUserId})
            || !execPrepared(repay, repeatedStatement, {parentPtId, parentUserId})) {
            sqlLog.error(addPaymentSignature,
                         QStringLiteral("Error inserting repay: %1\n%2").arg(driverError(repay), repay.lastQuery()));
            db.rollback();
            return -1;
        }
    } else if (parentPtId == 0 && !onlyCheck) {
        // A paid payment without its cash would leave the cash box short: the
        // store fails as a whole when the movement is refused.
        if (!registerCashForPayment(ptId, dealerAmount, provider.providerId, serviceFields, userId)) {
            sqlLog.error(addPaymentSignature,
                         QStringLiteral("Error add payment: cash movement refused for payment %1 of user %2")
                             .arg(ptId)
                             .arg(userId));
            db.rollback();
            return -1;
        }
    }
    // The statement is logged with its placeholders, so the customer's values do not reach the log
    // here.
    sqlLog.info(addPaymentSignature, QStringLiteral("Insert payment:\n%1").arg(statement));

    // A failed commit can leave the SQLite transaction open; the rollback ends it, so that the
    // connection can begin the next one.
    if (!db.commit()) {
        sqlLog.error(addPaymentSignature, QStringLiteral("Error add payment: \"%1\"").arg(db.lastError().text()));
        db.rollback();
        return -1;
    }

    // Its customer's values are masked while anything of it may still come.
    if (PaymentStateCode::underWay().contains(state))
        CustomerValues::holdPayment(ptId, userId, provider.fields, serviceFields);

    // The priority is kept on another connection, outside the transaction above. A failure is
    // logged and the payment stays stored.
    if (raisePriority) {
        QSqlQuery priority(QSqlDatabase::database(m_staticConnection, false));
        const QString priorityStatement =
            QStringLiteral("UPDATE prvUser SET priority=priority+1  WHERE providerId=? AND userId=?");
        if (!execPrepared(priority, priorityStatement, {provider.providerId, userId})) {
            sqlLog.error(addPaymentSignature, QStringLiteral("Error update priorety for provider %1 and user %2: \"%3\"")
                                          .arg(provider.providerId, QString::number(userId), driverError(priority)));
        }
    }
    return ptId;
}

qlonglong SQLiteWrk::addPayment(Payment &payment)
{
    const qlonglong ptId =
        insertPayment(payment.provider, payment.serviceFields, payment.amount, payment.commission, payment.userId,
                      true, payment.stateId, PaymentResultCode::Success, payment.onlyCheck, payment.comment,
                      payment.parentPtId, payment.parentUserId, payment.receiptDue);
    if (ptId == -1)
        return -1;

    // Say the check was stored as 41 and the payment now as 42: the attributes of 41 are copied to
    // 42, the customer's values held for 41 are settled, and payment.ptId becomes 42.
    if (payment.ptId > 0) {
        // The check-only row stored before: the real payment takes over what
        // the gateway answered to the check.
        const qint32 userId = payment.userId == -1 ? m_activeUserId : payment.userId;
        // The new row is already committed, so a failed copy is logged and leaves the result as it
        // is.
        QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
        if (!execPrepared(query,
                          QStringLiteral("UPDATE payTransaction SET attributes=(SELECT attributes FROM payTransaction "
                                         "WHERE ptId=? AND userId=?) WHERE ptId=? AND userId=?"),
                          {payment.ptId, userId, ptId, userId})) {
            sqlLog.error(Q_FUNC_INFO,
                         QStringLiteral("Error move attributes from check transaction to pay transaction: \"%1\"")
                             .arg(driverError(query)));
        }
        // The payment goes on in its own row.
        CustomerValues::settlePayment(payment.ptId, userId);
        // Replaced last, because the copy and the settling both address the check row by its old
        // number.
        payment.ptId = ptId;
    }
    return ptId;
}

// Q_FUNC_INFO is taken here and passed on, so that the log names this method and not the shared
// recordPrinted.
bool SQLiteWrk::setReceiptPrinted(qlonglong ptId, qint32 userId)
{
    return recordPrinted(DueDocuments::receiptCameOut(), QStringLiteral("receipt"), ptId, userId, Q_FUNC_INFO);
}

bool SQLiteWrk::setReturnPrinted(qlonglong ptId, qint32 userId)
{
    return recordPrinted(DueDocuments::returnCameOut(), QStringLiteral("return check"), ptId, userId, Q_FUNC_INFO);
}

// The statement must have two placeholders, the payment's number first and the operator second.
// False means that the query failed.
bool SQLiteWrk::recordPrinted(const QString &statement, const QString &document, qlonglong ptId, qint32 userId,
                              const char *signature)
{
    if (userId == -1)
        userId = m_activeUserId;
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    if (!execPrepared(query, statement, {ptId, userId})) {
        sqlLog.error(signature, QStringLiteral("Error record the %1 of payment %2 of user %3 as printed: %4")
                                    .arg(document)
                                    .arg(ptId)
                                    .arg(userId)
                                    .arg(driverError(query)));
        return false;
    }
    // No row changed is no error; it merely leaves the info line out.
    if (query.numRowsAffected() > 0)
        sqlLog.info(signature,
                    QStringLiteral("The %1 of payment %2 of user %3 printed").arg(document).arg(ptId).arg(userId));
    return true;
}

// Lifts the operator's numbering to at least maxId by storing a row with that number. With 120 as
// the greatest number and a maxId of 500, row 500 is written and the next payment becomes 501; a
// maxId of 120 or less writes nothing.
bool SQLiteWrk::updateMaxId(qlonglong maxId, qint32 userId)
{
    if (userId == -1)
        userId = m_activeUserId;
    if (getMaxPaymentId(userId) >= maxId)
        return true;

    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    // The provider '____' keeps this row out of getPayments and paymentsInFlight, and its amounts
    // are zero. SQLite ignores case in table names, so PayTransaction is the same table as
    // payTransaction.
    const QString statement = QStringLiteral(
        "INSERT INTO PayTransaction (ptId, stateId, [data], postDate, stateUpdate, \n"
        " providerId, toPay, onlyCheck, commission, userId, payResultCode, \n"
        " dealerToPay, dealerCommission, hash, comment) \n"
        " VALUES ( :ptId, :stateId, '', DATETIME('now','localtime'), DATETIME('now','localtime'), '____', 0, 0, 0, \n"
        " :userId, 'Success', 0, 0, '', 'this is service transaction')");
    // The result is checked together with exec() below, so that a failed prepare is logged by the
    // same branch.
    const bool prepared = query.prepare(statement);
    query.bindValue(QStringLiteral(":ptId"), maxId);
    query.bindValue(QStringLiteral(":stateId"), EnumKeys::key(PaymentStateCode::PsComplete));
    query.bindValue(QStringLiteral(":userId"), userId);
    if (!prepared || !query.exec()) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error insert notes: \"%1\"\n%2").arg(driverError(query), statement));
        return false;
    }
    return true;
}

AttributeList SQLiteWrk::getAttributesById(qlonglong ptId, qint32 userId)
{
    // Any negative operator means the active one here, not just -1.
    const qint32 owner = userId < 0 ? m_activeUserId : userId;
    QSqlQuery query(QSqlDatabase::database(m_baseConnection, false));
    const QString statement = QStringLiteral(" SELECT attributes \n FROM payTransaction \n WHERE ptId=? AND userId=?");
    if (!execPrepared(query, statement, {ptId, owner})) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error get attributes for paymentId '%1' for user %2: error in query %3: %4")
                         .arg(QString::number(ptId), QString::number(userId), statement, driverError(query)));
        return AttributeList();
    }
    // The caller gets an empty list for an unknown payment, a failed query and a payment without
    // attributes alike; only the failure is logged.
    if (!query.next())
        return AttributeList();
    return PaymentXml::attributesFromXml(query.value(0).toString());
}
