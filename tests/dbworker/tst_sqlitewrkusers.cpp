/*
 * Exercises SQLiteWrk on a users table in SQLite and checks what it stores, reads back and logs.
 * init() gives a test function a new DbFixture and a worker connected to its databases; cleanup()
 * takes both down. A test changes data through the worker, or by raw SQL through the fixture so
 * that the worker does not notice, and then compares return values, rows read back as text joined
 * by '|', and log messages. Two states are kept apart throughout: the active flag in the table,
 * and the operator id the worker remembers after setActiveUser().
 */
#include "dbfixture.h"

#include <dbworker/sqlitewrk.h>
#include <support/testclock/testclock.h>

#include <QtTest>

namespace {

// Fills a whole account from three values, so a column written to the wrong place shows up in a
// comparison: id 7 and "anna" give point 107, dealer 207 and "Point anna". The hash is passed on
// as given, in its original letter case, and active stays false, so a test has to activate an
// account itself.
UserInfo account(int userId, const QString &login, const QString &hash)
{
    UserInfo user;
    user.userId = userId;
    user.userName = "Name " + login;
    user.pointId = 100 + userId;
    user.pointName = "Point " + login;
    user.dealerId = 200 + userId;
    user.dealerName = "Dealer " + login;
    user.login = login;
    user.password = "secret-digest-" + login;
    user.signType = "md5";
    user.passPhrase = "phrase-" + login;
    user.privateKey = "/keys/" + login + "_private.pem";
    user.publicKey = "PUBLIC " + login;
    user.address = "Street " + login;
    user.currencyId = 972;
    user.active = false;
    user.hash = hash;
    user.lastLogin = QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30));
    return user;
}

} // namespace

// Qt Test runs the private slots as test functions, except for the reserved names: initTestCase()
// runs once at the start, init() and cleanup() run around each test function and each data row,
// and a slot ending in _data supplies the rows for its namesake.
class TestSqliteWrkUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addNewUserStoresEveryColumn();
    void findByHashIgnoresLetterCase();
    void findByIdReadsEveryField();
    void notFoundLeavesTheOutputAlone();
    void activeIdComesFromTheTableUntilSet();
    void setActiveUserMarksOneRow();
    void setActiveUserWithAnUnknownId();
    void activeCurrencyAndInfo();
    void registeredUsersNeverOfferThePassPhrase();
    // The balance of the active operator; none, or a figure that is no
    // number, is not read, never 0.
    void balance();
    void updateBalanceByIdAndActive();
    void updateOperatorTakesTheGatewayId();
    void updateOperatorWithoutAnId();
    void privateKeyPath();
    void deleteUserKeepsTheActiveId();
    void excludedOperators();
    void failuresAreLogged_data();
    void failuresAreLogged();

private:
    // Adds the account and checks that it went in.
    void add(const UserInfo &user) { QVERIFY(m_wrk->addNewUser(user)); }

    // Declared before the worker, so the worker is destroyed first and never outlives the
    // databases it is connected to.
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<SQLiteWrk> m_wrk;
};

void TestSqliteWrkUsers::initTestCase()
{
    // Before the first connection: the databases' clock is the program's.
    QVERIFY(TestClock::install());
}

// A check that fails here returns from init() at once and Qt Test then skips the test function, so
// the tests can rely on both pointers and on an open connection.
void TestSqliteWrkUsers::init()
{
    m_db.reset(new DbFixture);
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_wrk.reset(new SQLiteWrk);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    // Tests compare whole lists of messages, so whatever was logged while connecting has to go
    // first.
    m_db->clearLog();
}

// The order matters: the worker closes its connections, then goes, and then the fixture that holds
// the databases goes. The clock is released here rather than in the test that sets it, because a
// failed check leaves a test function early.
void TestSqliteWrkUsers::cleanup()
{
    m_wrk->disconnectDB();
    m_wrk.reset();
    m_db.reset();
    TestClock::release();
}

// Reads the row back with SELECT *, so the test also pins the order of the table's columns. Two
// values differ from what was passed in or left out: the hash "AbCdEf0123" is stored in lower
// case, and overdraft and balance, which UserInfo does not supply here, start at 0.0.
void TestSqliteWrkUsers::addNewUserStoresEveryColumn()
{
    UserInfo user = account(7, "anna", "AbCdEf0123");
    user.active = true;
    add(user);

    QCOMPARE(m_db->value("users", "SELECT * FROM users"),
             QStringLiteral("7|Name anna|107|Point anna|207|Dealer anna|anna|secret-digest-anna|md5|phrase-anna|"
                            "/keys/anna_private.pem|PUBLIC anna|Street anna|972|1|abcdef0123|2024-05-01T10:20:30|"
                            "0.0|0.0"));
    // Checks SQLite's storage classes, since a number stored as text would look the same in the
    // row above. The statement inserts a plain integer 0 as the balance; it comes out as real
    // because of the column's type.
    QCOMPARE(m_db->value("users", "SELECT typeof(userId), typeof(active), typeof(currencyId), typeof(balance) "
                                  "FROM users"),
             QStringLiteral("integer|integer|integer|real"));

    // The logged statement keeps its ? placeholders, which is how the bound values, password and
    // pass phrase among them, stay out of the message. The two zeros at the end are literals, for
    // overdraft and balance.
    const QString insert = "INSERT INTO users (userId, userName, pointId, pointName, dealerId, dealerName, login, "
                           "password, signType, passPhrase, privateKey, publicKey, address, currencyId, active, hash, "
                           "lastLogin, overdraft, balance) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "0, 0)";
    QCOMPARE(m_db->messages(Log4Qt::Level::INFO_INT),
             QStringList(DbFixture::message("virtual bool SQLiteWrk::addNewUser(const UserInfo&)",
                                            "Add new user: " + insert)));
    // Secrets never reach the log.
    const QString log = m_db->lines().join('\n');
    QVERIFY(!log.contains("secret-digest"));
    QVERIFY(!log.contains("phrase-anna"));
}

// Hashes are stored in lower case and the searched one is matched regardless of its case, so three
// spellings of one hash lead to user 7. The second account makes sure that the search really
// selects a row.
void TestSqliteWrkUsers::findByHashIgnoresLetterCase()
{
    add(account(7, "anna", "AbCdEf0123"));
    add(account(8, "boris", "99ff"));

    for (const QString hash : {"abcdef0123", "ABCDEF0123", "AbCdEf0123"}) {
        UserInfo user;
        QVERIFY(m_wrk->getUserInfo(hash, user));
        QCOMPARE(user.userId, 7);
        QCOMPARE(user.login, QStringLiteral("anna"));
        // The caller gets the stored lower-case form, not the spelling it searched with.
        QCOMPARE(user.hash, QStringLiteral("abcdef0123"));
    }
}

// Round trip of an account through addNewUser() and the lookup by id. The last login goes through
// the table as ISO text and has to come back as an equal QDateTime.
void TestSqliteWrkUsers::findByIdReadsEveryField()
{
    const UserInfo expected = account(7, "anna", "ab");
    add(expected);

    UserInfo user;
    // The cast picks the overload that takes an id; the other one takes a hash.
    QVERIFY(m_wrk->getUserInfo(qint32(7), user));
    QCOMPARE(user.userId, 7);
    QCOMPARE(user.userName, expected.userName);
    QCOMPARE(user.pointId, expected.pointId);
    QCOMPARE(user.pointName, expected.pointName);
    QCOMPARE(user.dealerId, expected.dealerId);
    QCOMPARE(user.dealerName, expected.dealerName);
    QCOMPARE(user.login, expected.login);
    QCOMPARE(user.password, expected.password);
    QCOMPARE(user.signType, expected.signType);
    QCOMPARE(user.passPhrase, expected.passPhrase);
    QCOMPARE(user.privateKey, expected.privateKey);
    QCOMPARE(user.publicKey, expected.publicKey);
    QCOMPARE(user.address, expected.address);
    QCOMPARE(user.currencyId, 972);
    QCOMPARE(user.active, false);
    QCOMPARE(user.hash, QStringLiteral("ab"));
    QCOMPARE(user.lastLogin, expected.lastLogin);
}

// A lookup that finds nothing returns false and leaves the caller's UserInfo as it was, which the
// "untouched" login and the id 0 reveal. It counts as an ordinary outcome: logged at INFO level,
// with no error. The hash appears in the message as it was passed, 'CD', not in lower case.
void TestSqliteWrkUsers::notFoundLeavesTheOutputAlone()
{
    add(account(7, "anna", "ab"));
    // add() logs its INSERT at INFO level too, which would spoil the exact comparison of INFO
    // messages below.
    m_db->clearLog();
    UserInfo user;
    user.login = "untouched";

    QVERIFY(!m_wrk->getUserInfo(QStringLiteral("CD"), user));
    QVERIFY(!m_wrk->getUserInfo(qint32(42), user));
    QCOMPARE(user.login, QStringLiteral("untouched"));
    QCOMPARE(user.userId, 0);
    QCOMPARE(m_db->messages(Log4Qt::Level::INFO_INT),
             QStringList({DbFixture::message("virtual bool SQLiteWrk::getUserInfo(const QString&, UserInfo&)",
                                             "No found user info by hash 'CD'"),
                          DbFixture::message("virtual bool SQLiteWrk::getUserInfo(qint32, UserInfo&)",
                                             "Not found user '42'")}));
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
}

// Without a remembered id, getActiveUserId() queries the table for the row with active=1 and does
// not keep the answer. setActiveUser() ends that: from then on the remembered id is returned
// without regard to the table.
void TestSqliteWrkUsers::activeIdComesFromTheTableUntilSet()
{
    // No row is active yet, so the answer is -1, and unlike a failed account lookup this is logged
    // as an error.
    QCOMPARE(m_wrk->getActiveUserId(), -1);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT),
             QStringList(DbFixture::message("virtual qint32 SQLiteWrk::getActiveUserId()", "Not found active user")));

    add(account(3, "anna", "a"));
    add(account(4, "boris", "b"));
    // Each call reads the table afresh.
    QVERIFY(m_db->exec("users", "UPDATE users SET active=1 WHERE userId=3"));
    QCOMPARE(m_wrk->getActiveUserId(), 3);
    // In SQLite a comparison yields 1 or 0, so this one statement clears the flag of user 3 and
    // sets it for user 4.
    QVERIFY(m_db->exec("users", "UPDATE users SET active=(userId=4)"));
    QCOMPARE(m_wrk->getActiveUserId(), 4);

    // Once set, the id is kept in memory, even when the row goes.
    QVERIFY(m_wrk->setActiveUser(3));
    QVERIFY(m_db->exec("users", "DELETE FROM users WHERE userId=3"));
    QCOMPARE(m_wrk->getActiveUserId(), 3);
}

// Activating an operator first clears the flag in all rows and then sets it for one, so after 3
// and then 4 only user 4 is left active. The same call stamps the sign-in time, which the fixed
// clock makes predictable.
void TestSqliteWrkUsers::setActiveUserMarksOneRow()
{
    add(account(3, "anna", "a"));
    add(account(4, "boris", "b"));
    // A second before midnight: a shift between local time and UTC would change the date or the
    // hour of the stored text.
    const QDateTime signedIn(QDate(2026, 3, 5), QTime(23, 59, 59));
    TestClock::set(signedIn);
    QVERIFY(m_wrk->setActiveUser(3));
    QVERIFY(m_wrk->setActiveUser(4));

    QCOMPARE(m_db->rows("users", "SELECT userId, active FROM users ORDER BY userId"), QStringList({"3|0", "4|1"}));
    // The sign-in time is SQLite's local time text, and it reads back.
    QCOMPARE(m_db->value("users", "SELECT lastLogin FROM users WHERE userId=4"),
             QStringLiteral("2026-03-05 23:59:59"));
    // This text has a space between date and time, while addNewUser() writes a 'T' there. Both
    // forms have to read back as the same kind of QDateTime.
    UserInfo user;
    QVERIFY(m_wrk->getActiveUserInfo(user));
    QCOMPARE(user.userId, 4);
    QVERIFY(user.active);
    QCOMPARE(user.lastLogin, signedIn);
}

// An UPDATE that matches no row is not an error in SQLite, so activating the unknown id 9
// succeeds. User 3 has lost the flag by then and no row has it, yet 9 is remembered. Callers
// therefore cannot take true as proof that the account exists; getActiveUserInfo() tells them.
void TestSqliteWrkUsers::setActiveUserWithAnUnknownId()
{
    add(account(3, "anna", "a"));
    QVERIFY(m_wrk->setActiveUser(3));

    QVERIFY(m_wrk->setActiveUser(9));
    QCOMPARE(m_db->value("users", "SELECT count(*) FROM users WHERE active=1"), QStringLiteral("0"));
    QCOMPARE(m_wrk->getActiveUserId(), 9);
    UserInfo user;
    QVERIFY(!m_wrk->getActiveUserInfo(user));
}

// The currency is looked up by the active flag. With no active row the result is -1 and an error
// is logged, as for the active id.
void TestSqliteWrkUsers::activeCurrencyAndInfo()
{
    QCOMPARE(m_wrk->getActiveUserCurrencyId(), -1);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT),
             QStringList(DbFixture::message("virtual int SQLiteWrk::getActiveUserCurrencyId()",
                                            "Not found active user currencyId")));

    UserInfo anna = account(3, "anna", "a");
    // Differs from the 972 that account() gives boris, so the currency alone shows which row was
    // read.
    anna.currencyId = 643;
    add(anna);
    add(account(4, "boris", "b"));
    QVERIFY(m_wrk->setActiveUser(3));
    QCOMPARE(m_wrk->getActiveUserCurrencyId(), 643);
    // The currency is read from the active row, not by the remembered id.
    QVERIFY(m_db->exec("users", "UPDATE users SET active=(userId=4)"));
    // The worker still remembers user 3 here, whose currency is 643; the 972 comes from user 4,
    // the row now flagged active.
    QCOMPARE(m_wrk->getActiveUserCurrencyId(), 972);
}

// The users are read newest sign-in first, here a, b, a. A login or key path already listed is not
// added again, which leaves "a" and "b" and a single "k1". User b has no key path, and its pass
// phrase "p" must not turn up in place of one.
void TestSqliteWrkUsers::registeredUsersNeverOfferThePassPhrase()
{
    UserInfo a1 = account(1, "a", "h1");
    a1.privateKey = "k1";
    UserInfo b = account(2, "b", "h2");
    b.privateKey.clear();
    b.passPhrase = "p";
    UserInfo a2 = account(3, "a", "h3");
    a2.privateKey = "k1";
    add(a2);
    add(b);
    add(a1);
    // account() gives all users the same last login, so distinct times are written directly to fix
    // the reading order.
    QVERIFY(m_db->exec("users", "UPDATE users SET lastLogin='2024-05-03 09:00:00' WHERE userId=1;"
                                "UPDATE users SET lastLogin='2024-05-02 09:00:00' WHERE userId=2;"
                                "UPDATE users SET lastLogin='2024-05-01 09:00:00' WHERE userId=3;"));

    // Old entries in both lists have to be replaced, not added to.
    QStringList logins = {"stale"};
    QStringList keyPaths = {"stale"};
    QVERIFY(m_wrk->getRegistredUsers(logins, keyPaths));
    QCOMPARE(logins, QStringList({"a", "b"}));
    QCOMPARE(keyPaths, QStringList({"k1"}));
}

// getBalance() gives the caller no result to test, while readBalance() reports by its return value
// whether the figures were read. With no active operator both outputs keep their earlier values,
// here 11 and 22.
void TestSqliteWrkUsers::balance()
{
    qreal balance = 11;
    qreal overdraft = 22;
    m_wrk->getBalance(balance, overdraft);
    QCOMPARE(balance, 11.0);
    QCOMPARE(overdraft, 22.0);
    // The message names readBalance() although getBalance() was called: the one does its reading
    // through the other.
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT),
             QStringList(DbFixture::message("virtual bool SQLiteWrk::readBalance(qreal&, qreal&)",
                                            "Error get balance: not found active user")));
    QVERIFY(!m_wrk->readBalance(balance, overdraft));

    add(account(3, "anna", "a"));
    QVERIFY(m_wrk->setActiveUser(3));
    // The arguments are currency, overdraft, balance and user id, in that order, and -1 stands for
    // the active operator.
    QVERIFY(m_wrk->updateBalance(643, 150.5, 1234.5678912345, -1));
    m_wrk->getBalance(balance, overdraft);
    QCOMPARE(balance, 1234.5678912345);
    QCOMPARE(overdraft, 150.5);
    QVERIFY(m_wrk->readBalance(balance, overdraft));

    // A figure stored as text that is no number is no balance, never 0.
    m_db->clearLog();
    // SQLite keeps text that it cannot convert even in a numeric column, so such a value can be
    // stored and must be caught on reading.
    QVERIFY(m_db->exec("users", "UPDATE users SET balance='1 234,57' WHERE userId=3"));
    QVERIFY(!m_wrk->readBalance(balance, overdraft));
    // In this case the outputs do change, from 1234.5678912345 and 150.5 to 0.0, even though the
    // overdraft was a proper number. The return value is what tells a failed reading from an empty
    // account.
    QCOMPARE(balance, 0.0);
    QCOMPARE(overdraft, 0.0);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT),
             QStringList(DbFixture::message("virtual bool SQLiteWrk::readBalance(qreal&, qreal&)",
                                            "Error get balance: balance '1 234,57' or overdraft '150.5' is no "
                                            "number")));
}

// One operator is updated through -1, the active one, and another by its own id without becoming
// active. Id 77 matches no row; that is still a success and logs no error.
void TestSqliteWrkUsers::updateBalanceByIdAndActive()
{
    add(account(3, "anna", "a"));
    add(account(4, "boris", "b"));
    QVERIFY(m_wrk->setActiveUser(3));

    QVERIFY(m_wrk->updateBalance(643, 10, 0.1 + 0.2, -1));
    QVERIFY(m_wrk->updateBalance(840, 20, 99.99, 4));
    QVERIFY(m_wrk->updateBalance(840, 30, 5, 77));
    // Full double precision, not cents.
    QCOMPARE(m_db->rows("users", "SELECT userId, currencyId, overdraft, balance = 0.1 + 0.2, balance = 0.3 "
                                 "FROM users WHERE userId=3 UNION ALL "
                                 "SELECT userId, currencyId, overdraft, balance = 99.99, 1 FROM users WHERE userId=4"),
             QStringList({"3|643|10.0|1|0", "4|840|20.0|1|1"}));
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
}

// The update goes to the active account, which has id 0, and renumbers it to 7. The row that
// already had id 7 is deleted first, since the table itself accepts two rows with one id. What
// remains is the former row 0 with its login "anna" and its active flag, and the remembered id
// follows to 7.
void TestSqliteWrkUsers::updateOperatorTakesTheGatewayId()
{
    // An account registered at the point has id 0 until the gateway names it.
    add(account(0, "anna", "a"));
    add(account(7, "old-anna", "b"));
    QVERIFY(m_wrk->setActiveUser(0));

    QVERIFY(m_wrk->updateOperator("Dealer", "Point", "Anna", 643, 100, 2500.75, 7));
    QCOMPARE(m_db->rows("users", "SELECT userId, login, dealerName, pointName, userName, currencyId, overdraft, "
                                 "balance, active FROM users"),
             QStringList("7|anna|Dealer|Point|Anna|643|100.0|2500.75|1"));
    QCOMPARE(m_wrk->getActiveUserId(), 7);
    QVERIFY(m_db->messages(Log4Qt::Level::INFO_INT)
                .contains(DbFixture::message("virtual bool SQLiteWrk::deleteUser(qint32)", "Delete user '7'")));

    // The same id again deletes nothing.
    QVERIFY(m_wrk->updateOperator("Dealer 2", "Point", "Anna", 643, 100, 10, 7));
    QCOMPARE(m_db->rows("users", "SELECT userId, dealerName, balance FROM users"), QStringList("7|Dealer 2|10.0"));
}

// An id of 0 or below means that none was assigned: the active account is updated and keeps its id
// 5. The id doubles as the user name, so the second pass cannot succeed on what the first one
// wrote.
void TestSqliteWrkUsers::updateOperatorWithoutAnId()
{
    add(account(5, "anna", "a"));
    add(account(6, "boris", "b"));
    QVERIFY(m_wrk->setActiveUser(5));

    for (const int id : {0, -3}) {
        QVERIFY(m_wrk->updateOperator("Dealer", "Point", QString::number(id), 643, 0, 1, id));
        QCOMPARE(m_db->rows("users", "SELECT userId, userName FROM users ORDER BY userId"),
                 QStringList({"5|" + QString::number(id), "6|Name boris"}));
        QCOMPARE(m_wrk->getActiveUserId(), 5);
    }
}

// setUserPrivateKey() returns nothing, so the table has to show the effect. -1 addresses the
// active user, and an explicit id reaches a user who is not active.
void TestSqliteWrkUsers::privateKeyPath()
{
    add(account(3, "anna", "a"));
    add(account(4, "boris", "b"));
    QVERIFY(m_wrk->setActiveUser(3));

    m_wrk->setUserPrivateKey("/media/usb/anna_private.key", -1);
    m_wrk->setUserPrivateKey("/home/b/boris_private.pem", 4);
    QCOMPARE(m_db->rows("users", "SELECT userId, privateKey FROM users ORDER BY userId"),
             QStringList({"3|/media/usb/anna_private.key", "4|/home/b/boris_private.pem"}));
}

// Ids are not unique in the table, and deleteUser() removes all rows that have the given one. The
// remembered id stays 3 although no such account is left.
void TestSqliteWrkUsers::deleteUserKeepsTheActiveId()
{
    add(account(3, "anna", "a"));
    add(account(3, "anna-again", "c"));
    add(account(4, "boris", "b"));
    QVERIFY(m_wrk->setActiveUser(3));

    QVERIFY(m_wrk->deleteUser(3));
    QCOMPARE(m_db->rows("users", "SELECT userId FROM users"), QStringList("4"));
    QCOMPARE(m_wrk->getActiveUserId(), 3);
    // Adding the accounts logged INFO messages as well, so the deletion is looked for at the end
    // of the list.
    QCOMPARE(m_db->messages(Log4Qt::Level::INFO_INT).last(),
             DbFixture::message("virtual bool SQLiteWrk::deleteUser(qint32)", "Delete user '3'"));
}

// The worker keeps a map from operator id to the code of its latest refusal. Adding an id again
// replaces the code, and removing an id that is not in the map does nothing.
void TestSqliteWrkUsers::excludedOperators()
{
    using Refusals = QMap<int, RequestResultCode::CodeId>;
    QVERIFY(!m_wrk->hasCachedId(3));
    QCOMPARE(m_wrk->cachedIds(), Refusals());
    // Refused twice: listed once, with the last refusal.
    m_wrk->addCachedId(3, RequestResultCode::AuthorizationError);
    m_wrk->addCachedId(3, RequestResultCode::AccessDenied);
    m_wrk->addCachedId(5, RequestResultCode::WrongSignature);
    QVERIFY(m_wrk->hasCachedId(3));
    QVERIFY(!m_wrk->hasCachedId(4));
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the macro's arguments at the commas inside.
    QCOMPARE(m_wrk->cachedIds(),
             (Refusals{{3, RequestResultCode::AccessDenied}, {5, RequestResultCode::WrongSignature}}));

    // Accepted again: off the list; an operator not on it changes nothing.
    m_wrk->removeCachedId(3);
    m_wrk->removeCachedId(4);
    QVERIFY(!m_wrk->hasCachedId(3));
    QCOMPARE(m_wrk->cachedIds(), (Refusals{{5, RequestResultCode::WrongSignature}}));
}

// A row names an operation and the beginning of the one error it must log: the method's signature,
// a line break and the text. The expected text stops before the part that comes from the database
// driver.
void TestSqliteWrkUsers::failuresAreLogged_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");

    QTest::newRow("addNewUser")
        << "addNewUser"
        << "[virtual bool SQLiteWrk::addNewUser(const UserInfo&)]\nError add new user: error in query 'INSERT INTO "
           "users (";
    QTest::newRow("deleteUser") << "deleteUser"
                                << "[virtual bool SQLiteWrk::deleteUser(qint32)]\nError delete user '3': error in "
                                   "query 'DELETE FROM users WHERE userId=?': ";
    QTest::newRow("getActiveUserId") << "getActiveUserId"
                                     << "[virtual qint32 SQLiteWrk::getActiveUserId()]\nError get active user: error "
                                        "in query 'SELECT userId FROM users WHERE active=1': ";
    // Clearing all flags is the first statement of setActiveUser(), so with no table it fails
    // there and the second update adds no error of its own.
    QTest::newRow("setActiveUser") << "setActiveUser"
                                   << "[virtual bool SQLiteWrk::setActiveUser(qint32)]\nError set all user as "
                                      "inactive: error in query 'UPDATE users SET active=0': ";
    QTest::newRow("getUserInfo by hash")
        << "getUserInfo by hash"
        << "[virtual bool SQLiteWrk::getUserInfo(const QString&, UserInfo&)]\nError find user info by hash 'AB': "
           "error in query 'SELECT userId FROM users WHERE hash=?': ";
    QTest::newRow("getUserInfo by id") << "getUserInfo by id"
                                       << "[virtual bool SQLiteWrk::getUserInfo(qint32, UserInfo&)]\nError find user "
                                          "'3': error in query 'SELECT userName, ";
    QTest::newRow("getRegistredUsers")
        << "getRegistredUsers"
        << "[virtual bool SQLiteWrk::getRegistredUsers(QStringList&, QStringList&)]\nError get registred users: "
           "error in query 'SELECT login, privateKey FROM users ORDER BY lastLogin DESC': ";
    // The operation is getBalance(), but the error carries the signature of readBalance(), where
    // the query runs.
    QTest::newRow("getBalance") << "getBalance"
                                << "[virtual bool SQLiteWrk::readBalance(qreal&, qreal&)]\nError get balance: error in "
                                   "query 'SELECT balance, overdraft FROM users WHERE active=1': ";
    QTest::newRow("updateBalance") << "updateBalance"
                                   << "[virtual bool SQLiteWrk::updateBalance(int, qreal, qreal, qint32)]\nError "
                                      "update balance: \"";
    QTest::newRow("updateOperator")
        << "updateOperator"
        << "[virtual bool SQLiteWrk::updateOperator(QString, QString, QString, int, qreal, qreal, int)]\nError update "
           "operator information: \"";
    // This message contains no driver text, which is why failuresAreLogged() exempts the operation
    // from the search for "no such table".
    QTest::newRow("setUserPrivateKey")
        << "setUserPrivateKey"
        << "[virtual void SQLiteWrk::setUserPrivateKey(QString, qint32)]\nError updating private key /k for userId "
           "= -1 (if userId = -1 it's current active user)";
}

// Runs one operation on a database without its users table and expects a failure result, exactly
// one error in the log and no remembered operator.
void TestSqliteWrkUsers::failuresAreLogged()
{
    QFETCH(QString, operation);
    QFETCH(QString, message);

    // Without the users table every statement fails.
    QVERIFY(m_db->exec("users", "DROP TABLE users"));
    UserInfo user;
    QStringList logins;
    QStringList keys;
    qreal balance = 1;
    qreal overdraft = 2;
    // Starts as true, so an operation name that matches no branch below fails the test instead of
    // passing unnoticed. The two methods without a return value set it themselves: getBalance()
    // counts as failed if 1 and 2 are still in place, and setUserPrivateKey() is judged by its log
    // message alone.
    bool result = true;
    if (operation == "addNewUser")
        result = m_wrk->addNewUser(account(3, "anna", "a"));
    else if (operation == "deleteUser")
        result = m_wrk->deleteUser(3);
    else if (operation == "getActiveUserId")
        result = m_wrk->getActiveUserId() != -1;
    else if (operation == "setActiveUser")
        result = m_wrk->setActiveUser(3);
    else if (operation == "getUserInfo by hash")
        result = m_wrk->getUserInfo(QStringLiteral("AB"), user);
    else if (operation == "getUserInfo by id")
        result = m_wrk->getUserInfo(qint32(3), user);
    else if (operation == "getRegistredUsers")
        result = m_wrk->getRegistredUsers(logins, keys);
    else if (operation == "getBalance")
        m_wrk->getBalance(balance, overdraft), result = balance != 1 || overdraft != 2;
    else if (operation == "updateBalance")
        result = m_wrk->updateBalance(643, 1, 2, -1);
    else if (operation == "updateOperator")
        result = m_wrk->updateOperator("d", "p", "u", 643, 1, 2, 0);
    else if (operation == "setUserPrivateKey")
        m_wrk->setUserPrivateKey("/k", -1), result = false;
    QVERIFY(!result);

    // Has to be collected before the last check, because getActiveUserId() queries the missing
    // table again and logs another error.
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(message), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains("no such table: users") || operation == "setUserPrivateKey",
             qPrintable(errors.first()));
    // A failed setActiveUser keeps the remembered operator.
    QCOMPARE(m_wrk->getActiveUserId(), -1);
}

// No widgets are used, so the test runs with a QCoreApplication and needs no display. The class is
// declared in a .cpp file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TestSqliteWrkUsers)
#include "tst_sqlitewrkusers.moc"
