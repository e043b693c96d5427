/*
 * Keeps the user accounts in the users table of the connection named by m_usersConnection, and
 * keeps a separate in-memory map of excluded user ids with the reason for each. The current
 * account is marked twice, by active=1 in its row and by m_activeUserId, where -1 means not known
 * yet. setActiveUser and updateOperator change both marks together, and the methods that work on
 * the active account rely on one or the other. Failed statements are logged here and come back to
 * callers as false or -1, except in the void methods, where the log is the only sign.
 */
#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"
#include "storedamount.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

} // namespace

bool SQLiteWrk::addNewUser(const UserInfo &user)
{
    // The false argument stops Qt from opening the connection as a side effect, so it has to be
    // open before these methods run.
    QSqlQuery query(QSqlDatabase::database(m_usersConnection, false));
    // Nineteen columns are filled from seventeen placeholders plus two literal zeros, so a new
    // account starts with no overdraft and no balance. The value list below is positional: a
    // column added here needs its value at the same place there.
    const QString statement = QStringLiteral(
        "INSERT INTO users (userId, userName, pointId, pointName, dealerId, dealerName, login, password, "
        "signType, passPhrase, privateKey, publicKey, address, currencyId, active, hash, lastLogin, "
        "overdraft, balance) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)");
    // The hash goes in as lower case because getUserInfo lowers its search key too, and SQLite's =
    // on text respects case by default. A hash given as "AB12" is stored as "ab12" and found by
    // either spelling.
    if (!execPrepared(query, statement,
                      {user.userId, user.userName, user.pointId, user.pointName, user.dealerId, user.dealerName,
                       user.login, user.password, user.signType, user.passPhrase, user.privateKey, user.publicKey,
                       user.address, user.currencyId, user.active ? 1 : 0, user.hash.toLower(),
                       user.lastLogin.toString(Qt::ISODate)})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error add new user: error in query '%1': %2")
                                      .arg(statement, driverError(query)));
        return false;
    }
    // Logs the statement with its question marks, not the bound values, so the password, pass
    // phrase and keys stay out of the log.
    sqlLog.info(Q_FUNC_INFO, QStringLiteral("Add new user: %1").arg(statement));
    return true;
}

// A DELETE that matches no row is no error in SQL, so true means the statement ran, not that the
// user existed.
bool SQLiteWrk::deleteUser(qint32 userId)
{
    QSqlQuery query(QSqlDatabase::database(m_usersConnection, false));
    const QString statement = QStringLiteral("DELETE FROM users WHERE userId=?");
    if (!execPrepared(query, statement, {userId})) {
        // The number fills %1 first, then the two-string arg fills %2 and %3 in one pass. Any
        // percent sign inside the statement or the driver's text is therefore not taken for
        // another placeholder.
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error delete user '%1': error in query '%2': %3")
                                      .arg(userId)
                                      .arg(statement, driverError(query)));
        return false;
    }
    sqlLog.info(Q_FUNC_INFO, QStringLiteral("Delete user '%1'").arg(userId));
    return true;
}

qint32 SQLiteWrk::getActiveUserId()
{
    // The remembered id spares a query. The id read from the table below is returned without being
    // remembered, so the query repeats until setActiveUser or updateOperator assigns
    // m_activeUserId.
    if (m_activeUserId != -1)
        return m_activeUserId;

    QSqlQuery query(QSqlDatabase::database(m_usersConnection, false));
    const QString statement = QStringLiteral("SELECT userId FROM users WHERE active=1");
    if (!query.exec(statement)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get active user: error in query '%1': %2")
                                      .arg(statement, driverError(query)));
        return -1;
    }
    if (!query.next()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Not found active user"));
        return -1;
    }
    return query.value(0).toInt();
}

// Reads the row marked active rather than going through m_activeUserId. -1 stands for both a
// failed query and no active row; the log tells them apart.
int SQLiteWrk::getActiveUserCurrencyId()
{
    QSqlQuery query(QSqlDatabase::database(m_usersConnection, false));
    const QString statement = QStringLiteral("SELECT currencyId FROM users WHERE active=1");
    if (!query.exec(statement)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find active user currencyId: error in query '%1': %2")
                                      .arg(statement, driverError(query)));
        return -1;
    }
    if (!query.next()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Not found active user currencyId"));
        return -1;
    }
    return query.value(0).toInt();
}

bool SQLiteWrk::getActiveUserInfo(UserInfo &user)
{
    // If no active user is found, the -1 goes on to the lookup like any other id, which logs it as
    // not found and returns false when no row has it.
    return getUserInfo(getActiveUserId(), user);
}

bool SQLiteWrk::setActiveUser(qint32 userId)
{
    const QSqlDatabase db = QSqlDatabase::database(m_usersConnection, false);
    // The old mark is cleared before the new one is set, so that one row at most carries active=1.
    // The balance and operator updates select by that mark and would write to several accounts if
    // more than one had it.
    QSqlQuery clear(db);
    const QString clearStatement = QStringLiteral("UPDATE users SET active=0");
    if (!clear.exec(clearStatement)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error set all user as inactive: error in query '%1': %2")
                                      .arg(clearStatement, driverError(clear)));
        return false;
    }

    QSqlQuery query(db);
    // Besides the mark, this stamps the login time, which puts the account first in the order
    // getRegistredUsers reads by.
    const QString statement =
        QStringLiteral("UPDATE users SET active=1, lastLogin=DATETIME('now','localtime') WHERE userId=?");
    if (!execPrepared(query, statement, {userId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error set active user '%1': error in query '%2': %3")
                                      .arg(userId)
                                      .arg(statement, driverError(query)));
        return false;
    }
    // Assigned only once both statements have succeeded, since getActiveUserId returns this value
    // without looking at the table.
    m_activeUserId = userId;
    return true;
}

bool SQLiteWrk::getUserInfo(const QString &hash, UserInfo &user)
{
    QSqlQuery query(QSqlDatabase::database(m_usersConnection, false));
    const QString statement = QStringLiteral("SELECT userId FROM users WHERE hash=?");
    if (!execPrepared(query, statement, {hash.toLower()})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error find user info by hash '%1': error in query '%2': %3")
                                      .arg(hash, statement, driverError(query)));
        return false;
    }
    if (!query.next()) {
        sqlLog.info(Q_FUNC_INFO, QStringLiteral("No found user info by hash '%1'").arg(hash));
        return false;
    }
    // The hash only yields the id; the overload by id then loads the fields, so the mapping from
    // columns to UserInfo exists in one place.
    return getUserInfo(qint32(query.value(0).toInt()), user);
}

bool SQLiteWrk::getUserInfo(qint32 userId, UserInfo &user)
{
    // The main window names the operators of its notices at every refresh.
    const QString statement = QStringLiteral(
        "SELECT userName, pointId, pointName, dealerId, dealerName, login, password, signType, passPhrase, "
        "privateKey, publicKey, address, currencyId, active, hash, lastLogin FROM users WHERE userId=?");
    QString error;
    // The query is obtained through a pointer and is not deleted here. On null the reason is in
    // error, as there is no query object to ask for it.
    QSqlQuery *found = repeatedQuery(m_usersConnection, statement, {userId}, error);
    if (!found) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error find user '%1': error in query '%2': %3").arg(userId).arg(statement, error));
        return false;
    }
    QSqlQuery &query = *found;
    // Finishes the query on each way out from here, both for a missing row and after the fields
    // are read. Without it the SELECT could stay active on the connection and hold its read lock.
    const auto finished = qScopeGuard([&query] { query.finish(); });
    if (!query.next()) {
        sqlLog.info(Q_FUNC_INFO, QStringLiteral("Not found user '%1'").arg(userId));
        return false;
    }
    // Written only after a row was found, so a miss leaves the caller's object as it was. The id
    // comes from the argument because the SELECT omits it, which makes index 0 userName; the
    // indexes follow the column order of the statement.
    user.userId = userId;
    user.userName = query.value(0).toString();
    user.pointId = query.value(1).toInt();
    user.pointName = query.value(2).toString();
    user.dealerId = query.value(3).toInt();
    user.dealerName = query.value(4).toString();
    user.login = query.value(5).toString();
    user.password = query.value(6).toString();
    user.signType = query.value(7).toString();
    user.passPhrase = query.value(8).toString();
    user.privateKey = query.value(9).toString();
    user.publicKey = query.value(10).toString();
    user.address = query.value(11).toString();
    user.currencyId = query.value(12).toInt();
    user.active = query.value(13).toInt() != 0;
    user.hash = query.value(14).toString();
    // QDateTime's ISO text or SQLite's local time text: both read back.
    user.lastLogin = query.value(15).toDateTime();
    return true;
}

bool SQLiteWrk::getRegistredUsers(QStringList &logins, QStringList &keyPaths)
{
    QSqlQuery query(QSqlDatabase::database(m_usersConnection, false));
    const QString statement = QStringLiteral("SELECT login, privateKey FROM users ORDER BY lastLogin DESC");
    if (!query.exec(statement)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get registred users: error in query '%1': %2")
                                      .arg(statement, driverError(query)));
        return false;
    }
    // Cleared only after the query succeeded, so on failure the caller keeps the previous lists.
    logins.clear();
    keyPaths.clear();
    while (query.next()) {
        logins.append(query.value(0).toString());
        const QString keyPath = query.value(1).toString();
        // The lists are not parallel: empty key paths are skipped and each list drops its own
        // duplicates. Rows (a, k1), (b, empty), (a, k1) give logins a, b and key paths k1, so an
        // index in one says nothing about the other.
        if (!keyPath.isEmpty())
            keyPaths.append(keyPath);
    }
    // The first occurrence is kept, which preserves the order of the query.
    logins.removeDuplicates();
    keyPaths.removeDuplicates();
    return true;
}

void SQLiteWrk::getBalance(qreal &balance, qreal &overdraft)
{
    // Untouched when they could not be read.
    qreal storedBalance = 0;
    // Temporaries are needed because readBalance zeroes its arguments before it queries. A caller
    // who must know whether the read worked should use readBalance, as nothing is reported here.
    qreal storedOverdraft = 0;
    if (readBalance(storedBalance, storedOverdraft)) {
        balance = storedBalance;
        overdraft = storedOverdraft;
    }
}

bool SQLiteWrk::readBalance(qreal &balance, qreal &overdraft)
{
    balance = 0;
    overdraft = 0;
    QSqlQuery query(QSqlDatabase::database(m_usersConnection, false));
    const QString statement = QStringLiteral("SELECT balance, overdraft FROM users WHERE active=1");
    if (!query.exec(statement)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get balance: error in query '%1': %2")
                                      .arg(statement, driverError(query)));
        return false;
    }
    if (!query.next()) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get balance: not found active user"));
        return false;
    }
    // Reading stops at the first value that is no number, so one amount may already be filled in.
    // Both are reset below, so that a failed read gives 0 and 0 and not half a result.
    if (!storedAmount(query.value(0), balance) || !storedAmount(query.value(1), overdraft)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error get balance: balance '%1' or overdraft '%2' is no number")
                                      .arg(query.value(0).toString(), query.value(1).toString()));
        balance = 0;
        overdraft = 0;
        return false;
    }
    return true;
}

bool SQLiteWrk::updateBalance(int currencyId, qreal overdraft, qreal balance, qint32 userId)
{
    // -1 is the active account.
    const QString statement = userId == -1
        ? QStringLiteral("UPDATE users SET currencyId=?, overdraft=?, balance=? WHERE active=1")
        : QStringLiteral("UPDATE users SET currencyId=?, overdraft=?, balance=? WHERE userId=?");
    QSqlQuery query(QSqlDatabase::database(m_usersConnection, false));
    // The order matches the placeholders, with overdraft before balance, the reverse of
    // readBalance. Both are qreal, so the compiler would not notice a swap.
    QVariantList values{currencyId, overdraft, balance};
    // The fourth value is bound only when the statement has a fourth placeholder. For userId 7 the
    // list ends in 7; for -1 it stays at three.
    if (userId != -1)
        values.append(userId);
    if (!execPrepared(query, statement, values)) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error update balance: \"%1\"\n%2")
                                      .arg(driverError(query), statement));
        return false;
    }
    return true;
}

bool SQLiteWrk::updateOperator(QString dealerName, QString pointName, QString userName, int currencyId,
                               qreal overdraft, qreal balance, int userId)
{
    // An id below 1 means none was reported, so the active row is rewritten with the id it already
    // has. With 5 active and 9 reported, row 9 is deleted first, then the active row becomes 9,
    // and the two never share an id.
    if (userId < 1) {
        userId = m_activeUserId;
    } else if (userId != m_activeUserId) {
        // An account registered earlier under the id the gateway now
        // reports gives way to the active account.
        deleteUser(userId);
    }

    QSqlQuery query(QSqlDatabase::database(m_usersConnection, false));
    const QString statement = QStringLiteral("UPDATE users SET dealerName=?, pointName=?, userName=?, currencyId=?, "
                                 "overdraft=?, balance=?, userId=? WHERE active=1");
    if (!execPrepared(query, statement, {dealerName, pointName, userName, currencyId, overdraft, balance, userId})) {
        sqlLog.error(Q_FUNC_INFO, QStringLiteral("Error update operator information: \"%1\"\n%2")
                                      .arg(driverError(query), statement));
        return false;
    }
    // Follows the row's new id once the update has succeeded; otherwise getActiveUserId would go
    // on returning the old one.
    if (userId > 0)
        m_activeUserId = userId;
    return true;
}

// The privateKey column receives the path given here, and getRegistredUsers hands the same column
// out as key paths. Failure shows only in the log.
void SQLiteWrk::setUserPrivateKey(QString keyPath, qint32 userId)
{
    // -1 is the active account.
    const QString statement = userId == -1 ? QStringLiteral("UPDATE users SET privateKey=? WHERE active=1")
                                           : QStringLiteral("UPDATE users SET privateKey=? WHERE userId=?");
    QSqlQuery query(QSqlDatabase::database(m_usersConnection, false));
    QVariantList values{keyPath};
    if (userId != -1)
        values.append(userId);
    if (!execPrepared(query, statement, values)) {
        sqlLog.error(Q_FUNC_INFO,
                     QStringLiteral("Error updating private key %1 for userId = %2 (if userId = -1 it's current "
                                    "active user)")
                         .arg(keyPath, QString::number(userId)));
    }
}

void SQLiteWrk::addCachedId(int userId, RequestResultCode::CodeId refusal)
{
    // Inserting an id that is already present replaces its earlier refusal, so the latest reason
    // counts. The map lives in memory and is not written to the users table.
    m_excludedUsers.insert(userId, refusal);
}

bool SQLiteWrk::hasCachedId(int userId)
{
    return m_excludedUsers.contains(userId);
}

void SQLiteWrk::removeCachedId(int userId)
{
    m_excludedUsers.remove(userId);
}

QMap<int, RequestResultCode::CodeId> SQLiteWrk::cachedIds()
{
    // Returned by value, so changes a caller makes to the result do not reach m_excludedUsers;
    // addCachedId and removeCachedId do that.
    return m_excludedUsers;
}
