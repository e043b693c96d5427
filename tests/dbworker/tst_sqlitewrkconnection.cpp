/*
 * Checks how SQLiteWrk opens, prepares and closes its four database files: users, command, base
 * and static. Each test gets fresh files and a worker that isn't connected yet, so it can remove a
 * file, change its rights or plant rows before calling connectDB itself. The outcome is read from
 * the log, from Qt's list of named connections, from the file modes and from the rows. Connecting
 * opens the files in a fixed order, and once all four are open, it deletes commands older than
 * three days.
 */
#include "dbfixture.h"

#include <dbmigrate/databaseupdater.h>
#include <dbworker/sqlitewrk.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Heads each message logged by connectDB, so it has to match the logged signature to the letter.
const char connectSignature[] = "virtual bool SQLiteWrk::connectDB(const QString&)";

int modeOf(const QString &path)
{
    // The struct keyword is needed because the function stat has the same name.
    struct stat info;
    // The -1 equals no real mode, so a file that doesn't exist fails the comparison in the tests.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Drops the bits for the file type: a regular file with st_mode 0100600 gives 0600.
    return int(info.st_mode & 07777);
}

// With an empty text this gives the bare head of a message, which unopenableFileIsReported uses to
// find where the error text begins.
QString connectMessage(const QString &text)
{
    return DbFixture::message(connectSignature, text);
}

// The order counts: the list is compared as it stands and also joined into the logged message.
const QStringList allTables = {
    "users",           "commandQueue", "payTransaction", "repay",         "cashbox",
    "toBoxOperation",  "encashment",   "fiscalPayment",  "payOutOrder",   "fiscalOutcome", "refundReturn", "provider",
    "payField",        "payFieldVariant", "prvUser",     "commission",    "rates",
    "providerGroup",   "grouprel",     "prvGrp",         "providerTags",  "providerPaySchemas", "logos"};

} // namespace

class TestSqliteWrkConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectOpensTheFourFilesInOrder();
    void versionAndTablesBeforeConnecting();
    void missingFileStopsTheOpening();
    void unopenableFileIsReported();
    void readOnlyFileIsMadeWritable();
    void filesStayOwnerOnly();
    void oldCommandsArePurged();
    void failedPurgeDoesNotFailTheConnection();
    void secondConnectReusesTheConnections();
    void disconnectClosesEverything();
    void restartKeepsEveryRow();

private:
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<SQLiteWrk> m_wrk;
};

void TestSqliteWrkConnection::init()
{
    m_db.reset(new DbFixture);
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Left unconnected, because most tests change the files first.
    m_wrk.reset(new SQLiteWrk);
}

void TestSqliteWrkConnection::cleanup()
{
    // Also needed after a failed connect, which leaves the databases opened before the failure
    // open.
    m_wrk->disconnectDB();
    m_wrk.reset();
    m_db.reset();
}

void TestSqliteWrkConnection::connectOpensTheFourFilesInOrder()
{
    QVERIFY(m_wrk->connectDB(m_db->databases()));

    // The complete list fixes the order of opening and shows that the tables are listed once,
    // after the last database.
    QCOMPARE(m_db->messages(Log4Qt::Level::INFO_INT),
             QStringList({connectMessage("Success connect to database 'users'"),
                          connectMessage("Success connect to database 'command'"),
                          connectMessage("Success connect to database 'base'"),
                          connectMessage("Success connect to database 'static'"),
                          connectMessage("Existing tables: '" + allTables.join("', '") + "'")}));
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT).isEmpty());
    QCOMPARE(m_wrk->getExistingTables(), allTables);
    for (const QString name : {"users", "command", "base", "static"}) {
        // The false keeps Qt from opening the connection itself, so isOpen() reports what the
        // worker has done.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        QVERIFY(db.isOpen());
        QCOMPARE(db.databaseName(), m_db->file(name));
        QCOMPARE(db.hostName(), QStringLiteral("localhost"));
    }
}

void TestSqliteWrkConnection::versionAndTablesBeforeConnecting()
{
    QCOMPARE(m_wrk->getVersion(), QStringLiteral("v2.0.2.1"));
    // The list of tables is filled by connecting and is empty until then.
    QCOMPARE(m_wrk->getExistingTables(), QStringList());
    QCOMPARE(m_wrk->objectName(), QStringLiteral("sqliteWrk"));
}

void TestSqliteWrkConnection::missingFileStopsTheOpening()
{
    // A command old enough to be purged shows whether the purge ran.
    QVERIFY(m_db->exec("command", "INSERT INTO commandQueue (id, postDate) "
                                  "VALUES ('old', datetime('now','localtime','-5 days'))"));
    // base is third in the order: users and command are opened before the failure, and static
    // isn't tried any more.
    QVERIFY(QFile::remove(m_db->file("base")));

    QVERIFY(!m_wrk->connectDB(m_db->databases()));
    // SQLite would create a missing file when opening it. The worker looks for the file first and
    // gives up, so no empty database takes its place.
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT),
             QStringList(connectMessage(QStringLiteral("database '%1' not found").arg(m_db->file("base")))));
    QCOMPARE(m_db->messages(Log4Qt::Level::INFO_INT),
             QStringList({connectMessage("Success connect to database 'users'"),
                          connectMessage("Success connect to database 'command'")}));
    QVERIFY(QSqlDatabase::database("users", false).isOpen());
    QVERIFY(QSqlDatabase::database("command", false).isOpen());
    QVERIFY(!QSqlDatabase::contains("base"));
    QVERIFY(!QSqlDatabase::contains("static"));
    QCOMPARE(m_wrk->getExistingTables(), QStringList());
    // The purge comes after the last opening, so a connect that stops halfway deletes nothing.
    QCOMPARE(m_db->value("command", "SELECT id FROM commandQueue"), QStringLiteral("old"));
    // Nothing was created in place of the missing file.
    QVERIFY(!QFile::exists(m_db->file("base")));

    // A failed connect doesn't clean up after itself; disconnectDB also removes a partly opened
    // set.
    m_wrk->disconnectDB();
    QVERIFY(!QSqlDatabase::contains("users"));
    QVERIFY(!QSqlDatabase::contains("command"));
}

void TestSqliteWrkConnection::unopenableFileIsReported()
{
    QVERIFY(QFile::remove(m_db->file("static")));
    // A directory passes the check for existence, but SQLite can't open it as a database. This
    // reaches the error of the opening itself.
    QVERIFY(QDir().mkdir(m_db->file("static")));

    QVERIFY(!m_wrk->connectDB(m_db->databases()));
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(connectMessage(QString())), qPrintable(errors.first()));
    // The driver's wording isn't fixed. The text just has to be there and differ from the message
    // for a missing file.
    QVERIFY2(!errors.first().contains("not found") && errors.first().size() > connectMessage(QString()).size(),
             qPrintable(errors.first()));
    // The failed connection is removed, the three before it stay open.
    QVERIFY(!QSqlDatabase::contains("static"));
    QVERIFY(QSqlDatabase::database("base", false).isOpen());
    QCOMPARE(m_wrk->getExistingTables(), QStringList());
}

void TestSqliteWrkConnection::readOnlyFileIsMadeWritable()
{
    QVERIFY(QFile::setPermissions(m_db->file("users"), QFileDevice::ReadOwner));

    QVERIFY(m_wrk->connectDB(m_db->databases()));
    // The owner's write right is given back on connecting: 0400 becomes 0600.
    QCOMPARE(modeOf(m_db->file("users")), 0600);
    UserInfo user;
    user.userId = 3;
    user.login = "anna";
    // The mode alone doesn't prove that the connection can write, so a row is stored as well.
    QVERIFY(m_wrk->addNewUser(user));
    QCOMPARE(m_db->value("users", "SELECT login FROM users WHERE userId=3"), QStringLiteral("anna"));
}

void TestSqliteWrkConnection::filesStayOwnerOnly()
{
    // Whatever rights a file was given, nobody but the owner keeps any.
    QVERIFY(QFile::setPermissions(m_db->file("base"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                          | QFileDevice::ReadOther | QFileDevice::WriteOther));

    QVERIFY(m_wrk->connectDB(m_db->databases()));
    Command command;
    command.whom = "vazoridivo";
    // Writing to both command and users makes sure that their WAL files exist when the modes are
    // checked.
    QVERIFY(m_wrk->addCommand(command));
    UserInfo user;
    QVERIFY(m_wrk->addNewUser(user));

    for (const QString name : {"users", "command", "base", "static"})
        QCOMPARE(modeOf(m_db->file(name)), 0600);
    // An open database in WAL mode has its log and shared memory beside it.
    for (const QString name : {"users", "command"}) {
        // SQLite gives these two files the mode of the database file, so that mode has to be right
        // before they are created. They are checked while connected, since closing the last
        // connection normally removes them.
        QCOMPARE(modeOf(m_db->file(name) + "-wal"), 0600);
        QCOMPARE(modeOf(m_db->file(name) + "-shm"), 0600);
    }
}

void TestSqliteWrkConnection::oldCommandsArePurged()
{
    // The age of postDate decides, whatever the status: a waiting command of four days goes as
    // well. The limit is three days, so the row one minute past it is deleted and the one of two
    // days stays.
    QVERIFY(m_db->exec("command",
                       "INSERT INTO commandQueue (id, status, postDate) VALUES "
                       "('waiting-4-days', 1, datetime('now','localtime','-4 days')),"
                       "('done-4-days', 3, datetime('now','localtime','-4 days')),"
                       "('sent-3-days-ago', 2, datetime('now','localtime','-3 days','-1 minutes')),"
                       "('done-2-days', 3, datetime('now','localtime','-2 days')),"
                       "('today', 1, datetime('now','localtime'))"));

    QVERIFY(m_wrk->connectDB(m_db->databases()));
    QCOMPARE(m_db->rows("command", "SELECT id FROM commandQueue ORDER BY postDate"),
             QStringList({"done-2-days", "today"}));
}

void TestSqliteWrkConnection::failedPurgeDoesNotFailTheConnection()
{
    // The trigger runs for each row to be deleted, so the purge fails only if there is an old row
    // for it to hit.
    QVERIFY(m_db->exec("command",
                       "INSERT INTO commandQueue (id, postDate) VALUES "
                       "('old', datetime('now','localtime','-5 days'));"
                       "CREATE TRIGGER keep BEFORE DELETE ON commandQueue "
                       "BEGIN SELECT RAISE(ABORT, 'purge refused'); END;"));

    // The purge is housekeeping: its failure is logged, but connectDB still returns true.
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(
                 DbFixture::message("bool SQLiteWrk::deleteOldCommand(int)", "Error delete command: \"purge refused")),
             qPrintable(errors.first()));
    QVERIFY(errors.first().endsWith(
        "\"\nDELETE FROM commandQueue WHERE postDate < datetime('now','localtime','-3 days')"));
    QCOMPARE(m_db->value("command", "SELECT id FROM commandQueue"), QStringLiteral("old"));
    // The databases work all the same.
    Command command;
    QVERIFY(m_wrk->addCommand(command));
}

void TestSqliteWrkConnection::secondConnectReusesTheConnections()
{
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    // The second call must not add the tables to the list again.
    QCOMPARE(m_wrk->getExistingTables(), allTables);
    QVERIFY(QSqlDatabase::database("static", false).isOpen());
}

void TestSqliteWrkConnection::disconnectClosesEverything()
{
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    m_wrk->disconnectDB();
    // The names are gone from Qt's list, not merely closed, so a later connect can add them anew.
    for (const QString name : {"users", "command", "base", "static"})
        QVERIFY(!QSqlDatabase::contains(name));

    // Every operation then fails and says so.
    m_db->clearLog();
    // The -1 stands for a failed query here; the log gives the reason.
    QCOMPARE(m_wrk->getActiveUserCurrencyId(), -1);
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(DbFixture::message(
                 "virtual int SQLiteWrk::getActiveUserCurrencyId()",
                 "Error find active user currencyId: error in query 'SELECT currencyId FROM users WHERE active=1': ")),
             qPrintable(errors.first()));
    // Disconnecting with nothing connected must do no harm; cleanup() does it once more.
    m_wrk->disconnectDB();
}

void TestSqliteWrkConnection::restartKeepsEveryRow()
{
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    UserInfo user;
    user.userId = 12;
    user.login = "anna";
    // Stored in lower case and looked up below as "AB12", so the search by hash takes either case.
    user.hash = "ab12";
    QVERIFY(m_wrk->addNewUser(user));
    QVERIFY(m_wrk->setActiveUser(12));
    QVERIFY(m_wrk->updateBalance(643, 50, 1000.25, -1));
    Command command;
    command.type = CommandType::Balance;
    command.whom = "vazoridivo";
    QVERIFY(m_wrk->addCommand(command));
    QVERIFY(m_db->exec("base", "INSERT INTO payTransaction (ptId, userId, stateId) VALUES (1, 12, 'PsStatus')"));
    // Closes the files before the updater works on them, as at the end of a program run.
    m_wrk->disconnectDB();

    // A restart runs the updater again, then opens the same files.
    DatabaseTools::DatabaseUpdater updater;
    QVERIFY2(updater.initialize(m_db->databases(), ":/xml", m_db->home() + "/backup/databases"),
             qPrintable(updater.lastTextError()));
    // A new worker carries nothing over from the first one, so what is read below comes from the
    // files.
    m_wrk.reset(new SQLiteWrk);
    QVERIFY(m_wrk->connectDB(m_db->databases()));

    UserInfo stored;
    QVERIFY(m_wrk->getUserInfo(QStringLiteral("AB12"), stored));
    QCOMPARE(stored.userId, 12);
    QCOMPARE(stored.login, QStringLiteral("anna"));
    // The flag was set by setActiveUser, not by addNewUser, and has to outlive the restart too.
    QVERIFY(stored.active);
    QCOMPARE(m_wrk->getActiveUserId(), 12);
    qreal balance = 0;
    qreal overdraft = 0;
    m_wrk->getBalance(balance, overdraft);
    QCOMPARE(balance, 1000.25);
    QCOMPARE(overdraft, 50.0);
    // The command was dated moments ago, so the purge of the second connect leaves it alone.
    QCOMPARE(m_wrk->getCommandByID(command.id).type, CommandType::Balance);
    QCOMPARE(m_db->value("base", "SELECT ptId, userId, stateId FROM payTransaction"), QStringLiteral("1|12|PsStatus"));
}

QTEST_GUILESS_MAIN(TestSqliteWrkConnection)
#include "tst_sqlitewrkconnection.moc"
