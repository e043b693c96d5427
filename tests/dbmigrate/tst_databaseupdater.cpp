/*
 * Brings SQLite files up with DatabaseUpdater and checks what is left on disk: schema, rows,
 * permissions, backups and log messages. The descriptions are either the program's own, read from
 * the resource folder, or small "shop" ones that a test writes and then extends to act out an
 * upgrade. Files of earlier versions are made by running a shortened description, or by taking
 * later changes back by hand and lowering user_version. Results are read through SqliteCli rather
 * than through the updater, and init() gives each test an empty home folder and an empty log.
 */
#include <dbmigrate/databasedescription.h>
#include <dbmigrate/databaseschema.h>
#include <dbmigrate/databaseupdater.h>
#include <dbmigrate/versionschemas.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <support/sqlitecli.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using DatabaseTools::DatabaseDescription;
using DatabaseTools::DatabaseSchema;
using DatabaseTools::DatabaseUpdater;
using DatabaseTools::StepSchemas;
using DatabaseTools::VersionSchemas;
using TestSupport::SqliteCli;

namespace {

// The permission bits of a file, -1 when it is missing.
int modeOf(const QString &path)
{
    // The mask drops the file type and keeps the special bits along with the rights, so a stray
    // setuid bit would also make a comparison with 0600 fail. A missing file gives -1, which no
    // mode can equal.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// The newest step of the program's own description of a database.
QString newestVersion(const QString &name)
{
    // Reads the XML as plain text instead of through DatabaseDescription, so the expected version
    // does not come from the code under test. An unreadable file gives an empty string, a file
    // without steps "0".
    QFile file(QStringLiteral(":/xml/%1.xml").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression step(QStringLiteral("<version number=\"(\\d+)\""));
    int newest = 0;
    QRegularExpressionMatchIterator steps = step.globalMatch(QString::fromUtf8(file.readAll()));
    // Compared as numbers, since as text "9" would come after "10".
    while (steps.hasNext())
        newest = qMax(newest, steps.next().captured(1).toInt());
    return QString::number(newest);
}

// The step of the program's description of a database whose statements
// hold the text; 0 when none does.
int stepHolding(const QString &name, const QString &text)
{
    QFile file(QStringLiteral(":/xml/%1.xml").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A step spans several lines, so the dot has to match line breaks too. The lazy .*? ends at
    // the nearest closing tag; a greedy one would swallow all steps as one match.
    static const QRegularExpression step(QStringLiteral("<version number=\"(\\d+)\">(.*?)</version>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatchIterator steps = step.globalMatch(QString::fromUtf8(file.readAll()));
    while (steps.hasNext()) {
        const QRegularExpressionMatch match = steps.next();
        // The text is searched in the raw XML, where characters such as < stand escaped, so the
        // caller has to pass a piece without them. The first step in file order wins.
        if (match.captured(2).contains(text))
            return match.captured(1).toInt();
    }
    return 0;
}

// Takes back from the payments file what the step that marks repeated
// payments made, as a file of an earlier step is without it.
bool withoutRepeatedMarks(const QString &base)
{
    // SQLite refuses to drop a column that an index still uses, so the index goes first. With the
    // column left in place, running the step again would fail on a duplicate column.
    return SqliteCli::exec(base, QStringLiteral("DROP INDEX payTransaction_refused;"
                                                "ALTER TABLE payTransaction DROP COLUMN repeated"));
}

// The same of the step that stores the requests held for the one-time code.
bool withoutHeldRequests(const QString &base)
{
    // The trigger goes before the column for the same reason: SQLite does not drop a column that a
    // trigger still names. ALTER TABLE ... DROP COLUMN needs an SQLite that knows it.
    return SqliteCli::exec(base, QStringLiteral("DROP TRIGGER payTransaction_codeHoldEnds;"
                                                "ALTER TABLE payTransaction DROP COLUMN codeHeldBy"));
}

// Replaces the whole file, which lets a test write a longer description over an earlier one. It is
// void because QVERIFY returns without a value; the return leaves only this helper. The file is
// closed on leaving, so the text is on disk for the caller's next step.
void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A description of a database "shop" with the given steps, each a list of
// statements.
QString shopDescription(const QList<QStringList> &steps)
{
    QString xml = QStringLiteral("<database name=\"shop\">\n");
    for (int i = 0; i < steps.size(); ++i) {
        // Numbers follow the position in the list from 1 without a gap, as the updater demands:
        // two lists give versions 1 and 2.
        xml += QStringLiteral("<version number=\"%1\">\n").arg(i + 1);
        // Escaping keeps characters such as < or & in a statement from breaking the XML; the
        // parser turns them back.
        for (const QString &statement : steps.at(i))
            xml += QStringLiteral("<statement>%1</statement>\n").arg(statement.toHtmlEscaped());
        xml += QStringLiteral("</version>\n");
    }
    return xml + QStringLiteral("</database>\n");
}

// Writes beside the description file the schemas of the versions of a
// description "shop" of the steps, as the build writes them of the program's.
void writeSchemasBeside(const QString &descriptionFile, const QList<QStringList> &steps)
{
    // The steps are described in a folder of their own, so they may differ from those in
    // descriptionFile. A test uses this to place schemas that cover only the first step beside a
    // description of three.
    QTemporaryDir folder;
    const QString built = folder.filePath(QStringLiteral("shop.xml"));
    writeFile(built, shopDescription(steps));
    DatabaseDescription description;
    VersionSchemas schemas;
    QString error;
    // Loading comes first and build() runs only when it succeeded. Either one puts its reason into
    // the same error text.
    QVERIFY2(description.load(built, error) && schemas.build(description, error), qPrintable(error));
    QFile written(VersionSchemas::fileBeside(descriptionFile));
    QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(written.write(schemas.text()) > 0);
}

// The base version of the "shop" database. Tests insert into item by position, so the order id,
// name matters.
const QStringList shopV1 = {QStringLiteral("CREATE TABLE item (id INTEGER, name TEXT)")};
// A NOT NULL column can be added to a table with rows only with a default that is not null. Rows
// written under version 1 then read 0.0, because the column is REAL.
const QStringList shopV2 = {QStringLiteral("ALTER TABLE item ADD COLUMN price REAL NOT NULL DEFAULT 0"),
                            QStringLiteral("CREATE TABLE stock (itemId INTEGER, amount INTEGER)")};

} // namespace

// Each slot works on databases in a temporary home and reads the outcome from outside the updater.
// The log appender is shared by the whole run, the folders are not, so a slot may expect exact
// lists of files and messages.
class TestDatabaseUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createsOwnerOnlyFilesInWalMode();
    void createsEveryTableWithItsColumns_data();
    void createsEveryTableWithItsColumns();
    void tablesComeInTheirOrder_data();
    void tablesComeInTheirOrder();
    void indexesServeThePolling_data();
    void indexesServeThePolling();
    void paymentNumbersAreUniquePerOperator();
    void insertDefaults();
    void companionFilesAreOwnerOnly();
    void secondRunKeepsRows();
    void fiscalCheckOfAnEarlierVersionKept();
    void voucherNotPrintedOfAnEarlierVersionIsDue();
    void receiptMarksOfAnEarlierVersionMeanOneThing();
    // A base brought up before, whose payments kept checks not issued or
    // not settled without their documents owed.
    void documentsOfChecksNotIssuedOfAnEarlierVersionAreOwed();
    // Pay-outs handed out before their payments kept it are marked so, and
    // only they.
    void payOutCashOfAnEarlierVersionKept();
    void repeatsOfAnEarlierVersionMarked();
    void migrationKeepsRowsAndLeavesACompleteBackup();
    void failedStepLeavesTheFileAsItWas();
    // The schemas of the versions that the build wrote beside each of the
    // program's descriptions are those its steps make.
    void builtSchemasAreThoseOfTheSteps_data();
    void builtSchemasAreThoseOfTheSteps();
    // A file of an earlier version brought up to date keeps the statements
    // a new file of the version has: the next start tells it of its version
    // by their digest.
    void updatedFileHasTheStatementsOfItsVersion_data();
    void updatedFileHasTheStatementsOfItsVersion();
    // A file whose statements are those of its version is not compared with
    // its version's schema table by table.
    void statementsOfItsVersionAreEnough();
    // A file whose schema is not the one of the version it says is left
    // exactly as it was, and named, whether the schemas of the versions lie
    // beside the description or not; schemas of other steps are not read.
    void schemaNotOfItsVersionIsLeftAsItWas_data();
    void schemaNotOfItsVersionIsLeftAsItWas();
    void newerFileIsLeftAlone_data();
    void newerFileIsLeftAlone();
    void damagedFileIsLeftAsItWas_data();
    void damagedFileIsLeftAsItWas();
    void brokenDescriptions_data();
    void brokenDescriptions();
    void noDescriptions();

private:
    QString databases() const { return m_home->filePath(QStringLiteral("databases")); }
    QString backups() const { return m_home->filePath(QStringLiteral("backup/databases")); }
    // Some tests have a local QFile with this same name, which hides the method inside its block.
    QString file(const QString &name) const { return databases() + QLatin1Char('/') + name + QStringLiteral(".dat"); }
    // Runs the updater over the program's own descriptions. Calling it again in the same home is
    // the "next start" that the upgrade tests are about.
    bool updateProgramDatabases(DatabaseUpdater &updater)
    {
        return updater.initialize(databases(), QStringLiteral(":/xml"), backups());
    }
    // Makes the payments file as the program's own steps up to that one
    // left it, and no other file.
    bool makeBaseAsLeftByStep(int step);

    // Holds both the databases and their backups; destroying it deletes the files, so open
    // connections have to be closed first.
    QScopedPointer<QTemporaryDir> m_home;
    // Starts empty. Tests that write their own description put it here, and the test without
    // descriptions uses it as it is.
    QScopedPointer<QTemporaryDir> m_descriptions;
    // Collects what the updater's logger writes. It lives for the whole run, so init() clears it,
    // and some tests clear it again before the run they ask about.
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

// Both settings made here belong to the process, so once for the whole run is enough.
void TestDatabaseUpdater::initTestCase()
{
    // The usual umask would give new files rights for others.
    ::umask(022);
    m_log.reset(new Log4Qt::MemoryAppender);
    // Attached to the logger by its name, so the updater's messages are caught without handing it
    // anything.
    Log4Qt::Logger::logger(QStringLiteral("DatabaseUpdater"))->addAppender(m_log);
}

void TestDatabaseUpdater::init()
{
    m_home.reset(new QTemporaryDir);
    m_descriptions.reset(new QTemporaryDir);
    QVERIFY(m_home->isValid());
    // Set again for each test, because the path changes with every new temporary folder.
    qputenv("TELLARY_HOME", m_home->path().toUtf8());
    // Tests compare the complete list of error messages, so one left by an earlier test would make
    // them fail.
    m_log->clear();
}

// Runs after failed tests as well. Resetting the pointers removes the folders with everything in
// them.
void TestDatabaseUpdater::cleanup()
{
    m_home.reset();
    m_descriptions.reset();
}

void TestDatabaseUpdater::createsOwnerOnlyFilesInWalMode()
{
    DatabaseUpdater updater;
    QVERIFY2(updateProgramDatabases(updater), qPrintable(updater.lastTextError()));
    QCOMPARE(updater.lastTextError(), QString());

    // One name per description of the program, and each is expected as a file of that name.
    for (const QString name : {"users", "command", "base", "static"}) {
        // Under the umask 022 set at the start an ordinary new file would get 0644, so 0600 shows
        // that the updater narrows the rights itself.
        QCOMPARE(modeOf(file(name)), 0600);
        // WAL mode is kept in the file's header, so a connection of another program sees it. Most
        // other journal modes belong to a connection and could not be checked this way.
        QCOMPARE(SqliteCli::value(file(name), QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
        QCOMPARE(SqliteCli::value(file(name), QStringLiteral("PRAGMA user_version")), newestVersion(name));
        QVERIFY(m_log->messages(Log4Qt::Level::INFO_INT)
                    .contains(QStringLiteral("Create database '%1' (version %2)").arg(name, newestVersion(name))));
    }
    QVERIFY(m_log->messages(Log4Qt::Level::ERROR_INT).isEmpty());
    // Nothing existed, so nothing was copied.
    QVERIFY(!QDir(backups()).exists() || QDir(backups()).isEmpty());
}

void TestDatabaseUpdater::createsEveryTableWithItsColumns_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    // The table serves as the row's name, so a single table can be run alone. The columns are
    // split at single spaces: a string continued on the next source line needs its space at the
    // end, and a doubled space would give an empty name.
    const auto row = [](const char *database, const char *table, const QString &columns) {
        QTest::newRow(table) << QString::fromLatin1(database) << QString::fromLatin1(table)
                             << columns.split(QLatin1Char(' '));
    };
    row("users", "users",
        "userId userName pointId pointName dealerId dealerName login password signType passPhrase "
        "privateKey publicKey address currencyId active hash lastLogin overdraft balance");
    row("command", "commandQueue",
        "id params type runOrder postDate stateUpdate status who whom resultCode report");
    row("base", "payTransaction",
        "ptId stateId data attributes postDate stateUpdate providerId toPay onlyCheck commission userId "
        "serverPtId payResultCode dealerToPay dealerCommission hash comment errorMsg fatalError receiptDue "
        "cashHandedOut repeated codeHeldBy");
    row("base", "repay", "ptId userId parentPtId parentUserId");
    row("base", "cashbox", "id amount toBox ptId operationId encId userId balance postDate");
    row("base", "toBoxOperation", "id amount userId inspector serverId postDate");
    row("base", "encashment", "ecId amount userId inspector startCBop endCBop serverEcId postDate");
    row("base", "fiscalPayment", "ptId userId sessionNumber documentNumber");
    row("base", "payOutOrder", "ptId userId printed");
    row("base", "refundReturn", "ptId userId printed");
    row("base", "fiscalOutcome",
        "ptId userId state sessionNumber lastReceipt seenSession seenReceipt postDate settleDate isSale "
        "registerNumber amountCents cashBeforeCents seenCashCents");
    row("static", "provider", "providerId name currencyId minAmount maxAmount");
    row("static", "payField",
        "pfId providerId caption required tabOrder default regexp type minLength maxLength format");
    row("static", "payFieldVariant", "pfId providerId key value");
    row("static", "prvUser", "userId providerId active priority");
    row("static", "commission", "providerId userId min percent fix");
    row("static", "rates", "providerId provCurr provRate dealerCurr dealerRate userId currForSend");
    row("static", "providerGroup", "groupId name");
    row("static", "grouprel", "groupId parentGroupId");
    row("static", "prvGrp", "providerId groupId");
    row("static", "providerTags", "providerId paySchema flag");
    row("static", "providerPaySchemas", "providerId paySchema tabOrder");
    row("static", "logos", "itemId isProvider url hash");
}

void TestDatabaseUpdater::createsEveryTableWithItsColumns()
{
    QFETCH(QString, database);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);

    DatabaseUpdater updater;
    QVERIFY(updateProgramDatabases(updater));
    // Inserts by position rely on the column order, not only on the names.
    const QStringList names = SqliteCli::run(
        file(database), QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
    QCOMPARE(names, columns);
}

// The complete list of tables for each database. A new table has to be entered here as well as in
// the column rows above.
void TestDatabaseUpdater::tablesComeInTheirOrder_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QStringList>("tables");

    QTest::newRow("users") << "users" << QStringList{"users"};
    QTest::newRow("command") << "command" << QStringList{"commandQueue"};
    QTest::newRow("base") << "base"
                          << QStringList{"payTransaction", "repay",      "cashbox",
                                         "toBoxOperation", "encashment", "fiscalPayment",
                                         "payOutOrder", "fiscalOutcome", "refundReturn"};
    QTest::newRow("static") << "static"
                            << QStringList{"provider",      "payField", "payFieldVariant", "prvUser",
                                           "commission",    "rates",    "providerGroup",   "grouprel",
                                           "prvGrp",        "providerTags", "providerPaySchemas", "logos"};
}

void TestDatabaseUpdater::tablesComeInTheirOrder()
{
    QFETCH(QString, database);
    QFETCH(QStringList, tables);

    DatabaseUpdater updater;
    QVERIFY(updateProgramDatabases(updater));
    // The rowid of sqlite_master follows the order of creation. The comparison is exact, so a
    // forgotten helper table would show up, as would sqlite_sequence if a table used
    // AUTOINCREMENT.
    QCOMPARE(SqliteCli::run(file(database),
                            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid")),
             tables);
}

// Pairs a query with the index that has to serve it. The name is looked for in SQLite's plan, so
// renaming an index or changing a condition means changing the row too.
void TestDatabaseUpdater::indexesServeThePolling_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("index");

    // Both arms of the OR sit under the same whom, so one index can serve the two of them and the
    // order.
    QTest::newRow("next command") << "command"
                                  << "SELECT id FROM commandQueue WHERE whom='vazoridivo' AND (status=1 OR "
                                     "(status=2 AND stateUpdate < datetime('now','localtime','-2 minutes'))) "
                                     "ORDER BY runOrder LIMIT 1"
                                  << "commandQueue_pick";
    QTest::newRow("payment state") << "base"
                                   << "SELECT ptId FROM payTransaction WHERE stateId='PsStatus' AND "
                                      "stateUpdate <= datetime('now','localtime','-1 minutes')"
                                   << "payTransaction_state";
    QTest::newRow("largest payment number") << "base"
                                            << "SELECT coalesce(MAX(ptId),0) FROM payTransaction WHERE userId=5"
                                            << "payTransaction_user_pt";
    QTest::newRow("operator by hash") << "users" << "SELECT userId FROM users WHERE hash='ab'" << "users_hash";
    QTest::newRow("payment by number, any operator")
        << "base"
        << "SELECT p.ptId, p.userId, repay.parentPtId FROM payTransaction p LEFT JOIN repay on "
           "(p.ptId = repay.ptId and p.userId = repay.userId) WHERE p.ptId=42"
        << "payTransaction_pt";
    // The notice's paid payments whose receipt is still due, as the worker
    // asks for them.
    QTest::newRow("receipts due") << "base"
                                  << "SELECT p.ptId FROM payTransaction p WHERE p.receiptDue=1 AND "
                                     "p.stateId='PsComplete' AND p.onlyCheck=0 ORDER BY p.postDate, p.ptId"
                                  << "payTransaction_receiptDue";
    // What is still open is found among the open rows alone.
    const QString openPayOuts = QStringLiteral(
        "SELECT p.ptId FROM payTransaction p WHERE ((p.toPay = 0 AND p.cashHandedOut = 0 AND p.stateId IN "
        "('PsPaying', 'PsComplete') AND p.onlyCheck = 0) OR (p.userId, p.ptId) IN (SELECT o.userId, o.ptId FROM "
        "payOutOrder o WHERE o.printed = 0)) AND +p.providerId IN ('grant') ORDER BY p.postDate, p.ptId");
    QTest::newRow("pay-outs whose cash is in the box") << "base" << openPayOuts << "payTransaction_payOutCash";
    QTest::newRow("cash-out orders not printed") << "base" << openPayOuts << "payOutOrder_printed";
    QTest::newRow("return checks due") << "base"
                                       << "SELECT p.ptId FROM payTransaction p WHERE (p.userId, p.ptId) IN (SELECT "
                                          "r.userId, r.ptId FROM refundReturn r WHERE r.printed = 0) AND "
                                          "p.stateId='PsReturned' ORDER BY p.postDate, p.ptId"
                                       << "refundReturn_due";
    QTest::newRow("refused payments whose money is owed")
        << "base"
        << "SELECT p.ptId FROM payTransaction p WHERE p.stateId IN ('PsPayError', 'PsCheckError') AND p.onlyCheck=0 "
           "AND p.toPay>0 AND p.repeated=0 ORDER BY p.postDate, p.ptId"
        << "payTransaction_refused";
    QTest::newRow("fiscal checks not settled")
        << "base" << "SELECT ptId FROM fiscalOutcome WHERE state IN ('Unknown', 'Unsettled') ORDER BY rowid"
        << "fiscalOutcome_state";
    QTest::newRow("payments waiting to be sent, by operator")
        << "base"
        << "SELECT p.userId, count(*) FROM payTransaction p WHERE p.onlyCheck=0 AND (p.providerId <> '____') AND "
           "p.stateId IN ('PsPrepared', 'PsChecking', 'PsChecked', 'PsPaying', 'PsStatus', 'PsStatusChecking') AND "
           "p.fatalError < 50 GROUP BY p.userId"
        << "payTransaction_state";
    QTest::newRow("providers of a scheme") << "static"
                                           << "SELECT DISTINCT providerId FROM providerPaySchemas WHERE "
                                              "lower(paySchema)='grantmoneytransfer'"
                                           << "providerPaySchemas_scheme";
}

void TestDatabaseUpdater::indexesServeThePolling()
{
    QFETCH(QString, database);
    QFETCH(QString, query);
    QFETCH(QString, index);

    DatabaseUpdater updater;
    QVERIFY(updateProgramDatabases(updater));
    // The plan depends on the schema and not on rows here: the new database is empty and holds no
    // statistics. The steps are joined into one text, because the index may stand in any of them,
    // as in a subquery or one arm of an OR.
    const QString plan = SqliteCli::run(file(database), QStringLiteral("EXPLAIN QUERY PLAN ") + query)
                             .join(QLatin1Char('\n'));
    // Prints the whole plan on failure, which shows what SQLite chose instead.
    QVERIFY2(plan.contains(index), qPrintable(plan));
}

void TestDatabaseUpdater::paymentNumbersAreUniquePerOperator()
{
    DatabaseUpdater updater;
    QVERIFY(updateProgramDatabases(updater));
    const QString base = file(QStringLiteral("base"));
    // The same number for two operators is allowed, so the key is the pair of ptId and userId.
    QVERIFY(SqliteCli::exec(base, QStringLiteral("INSERT INTO payTransaction (ptId, userId) VALUES (1, 5);"
                                                 "INSERT INTO payTransaction (ptId, userId) VALUES (1, 6);")));
    QString error;
    QVERIFY(!SqliteCli::exec(base, QStringLiteral("INSERT INTO payTransaction (ptId, userId) VALUES (1, 5)"),
                             &error));
    QVERIFY2(error.contains(QStringLiteral("UNIQUE")), qPrintable(error));
    // The refused insert has added nothing: the rows (1, 5) and (1, 6) remain.
    QCOMPARE(SqliteCli::value(base, QStringLiteral("SELECT count(*) FROM payTransaction")), QStringLiteral("2"));
}

void TestDatabaseUpdater::insertDefaults()
{
    DatabaseUpdater updater;
    QVERIFY(updateProgramDatabases(updater));
    // A payment insert names neither the error counter nor the gateway id.
    const QString base = file(QStringLiteral("base"));
    QVERIFY(SqliteCli::exec(base, QStringLiteral("INSERT INTO payTransaction (ptId, userId) VALUES (1, 5)")));
    // typeof() is asked because the text 0 and the number 0 print alike, yet SQLite sorts any text
    // after any number, so a text default would spoil a comparison such as fatalError < 50.
    QCOMPARE(SqliteCli::value(base, QStringLiteral("SELECT typeof(fatalError), fatalError, serverPtId, "
                                                   "attributes FROM payTransaction")),
             QStringLiteral("integer|0|0|"));
    // A queued command has no outcome yet.
    const QString command = file(QStringLiteral("command"));
    QVERIFY(SqliteCli::exec(command, QStringLiteral("INSERT INTO commandQueue (id) VALUES ('x')")));
    // quote() shows an empty text as '' and a missing value as NULL, which plain output could not
    // tell apart.
    QCOMPARE(SqliteCli::value(command, QStringLiteral("SELECT quote(resultCode), quote(report) FROM commandQueue")),
             QStringLiteral("''|''"));
}

void TestDatabaseUpdater::companionFilesAreOwnerOnly()
{
    DatabaseUpdater updater;
    QVERIFY(updateProgramDatabases(updater));

    // Opens the file through Qt's driver in this process, the kind of connection under which the
    // companion files are created.
    const QString users = file(QStringLiteral("users"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(users);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // A write is needed to bring the log into being. SQLite gives the companion files the
        // rights of the main file, so keeping that at 0600 covers them too.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO users (userId, login) VALUES (1, 'a')")));
        // While a connection is open the log and the shared memory file exist.
        QCOMPARE(modeOf(users + QStringLiteral("-wal")), 0600);
        QCOMPARE(modeOf(users + QStringLiteral("-shm")), 0600);
        query.finish();
        db.close();
    }
    // Done outside the block, after db and query are gone; Qt warns about a connection still in
    // use when a handle is left.
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    QCOMPARE(modeOf(users), 0600);
}

// Cuts the steps above the given one out of the program's description and lets a real updater run
// the rest, so the old file is made by the same statements as in its day. For step 6 of a
// description with more steps, 7 and later are removed. False is returned when a file cannot be
// read or written, when the updater fails, or when the resulting version is not the one asked for.
bool TestDatabaseUpdater::makeBaseAsLeftByStep(int step)
{
    QFile program(QStringLiteral(":/xml/base.xml"));
    if (!program.open(QIODevice::ReadOnly))
        return false;
    QString description = QString::fromUtf8(program.readAll());
    static const QRegularExpression steps(QStringLiteral("<version number=\"(\\d+)\">.*?</version>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // The iterator keeps its own copy of the text, so replacing parts of description during the
    // loop does not disturb the search.
    for (QRegularExpressionMatchIterator found = steps.globalMatch(description); found.hasNext();) {
        const QRegularExpressionMatch later = found.next();
        if (later.captured(1).toInt() > step)
            description.replace(later.captured(0), QString());
    }
    // The folder holds base.xml alone, which is why no other database is created.
    QTemporaryDir cut;
    QFile written(cut.filePath(QStringLiteral("base.xml")));
    if (!cut.isValid() || !written.open(QIODevice::WriteOnly) || written.write(description.toUtf8()) < 0)
        return false;
    // Closed before the updater reads it, so that no part of the text is still in the buffer.
    written.close();
    DatabaseUpdater maker;
    // Checking the version catches a step number beyond the last one: the updater would succeed,
    // but user_version would stay lower.
    return maker.initialize(databases(), cut.path(), backups())
        && SqliteCli::value(file(QStringLiteral("base")), QStringLiteral("PRAGMA user_version")).toInt() == step;
}

void TestDatabaseUpdater::fiscalCheckOfAnEarlierVersionKept()
{
    // The file as version 6 left it, with a check kept unknown.
    QVERIFY(makeBaseAsLeftByStep(6));
    const QString base = file(QStringLiteral("base"));
    // Only columns that version 6 has are named. What the later steps add must come from their
    // defaults.
    QVERIFY(SqliteCli::exec(base, QStringLiteral("INSERT INTO fiscalOutcome (ptId, userId, sessionNumber, "
                                                 "lastReceipt) VALUES (77, 5, 7, 12)")));

    DatabaseUpdater second;
    QVERIFY2(updateProgramDatabases(second), qPrintable(second.lastTextError()));
    // A sale's check of a register and an amount not known; its payment may
    // now keep its refund's return check beside it.
    QCOMPARE(SqliteCli::value(base, QStringLiteral("SELECT state, isSale, registerNumber, amountCents, "
                                                   "cashBeforeCents, seenCashCents FROM fiscalOutcome")),
             QStringLiteral("Unknown|1||-1|-1|-1"));
    // Accepted beside the first row for the same payment because isSale is 0 there, so the kind of
    // check is part of the key.
    QVERIFY(SqliteCli::exec(base, QStringLiteral("INSERT INTO fiscalOutcome (ptId, userId, isSale, sessionNumber, "
                                                 "lastReceipt) VALUES (77, 5, 0, 7, 20)")));
    QString error;
    // Leaves isSale out, so it defaults to a sale like the first row. It is refused although its
    // lastReceipt is 21 and not 12: the receipt number does not make a second check.
    QVERIFY(!SqliteCli::exec(base, QStringLiteral("INSERT INTO fiscalOutcome (ptId, userId, sessionNumber, "
                                                  "lastReceipt) VALUES (77, 5, 7, 21)"),
                             &error));
    QVERIFY2(error.contains(QStringLiteral("UNIQUE")), qPrintable(error));
}

void TestDatabaseUpdater::voucherNotPrintedOfAnEarlierVersionIsDue()
{
    // The file as the version before receipts were kept due left it: a PIN
    // sale whose voucher was not printed carried a note as its comment.
    const int marking = stepHolding(QStringLiteral("base"), QStringLiteral("ADD COLUMN receiptDue"));
    QVERIFY(marking > 0);
    QVERIFY(makeBaseAsLeftByStep(marking - 1));
    const QString base = file(QStringLiteral("base"));
    // The first comment is the note that the step looks for; the second is an ordinary one that
    // has to survive.
    QVERIFY(SqliteCli::exec(base, QStringLiteral("INSERT INTO payTransaction (ptId, userId, stateId, comment) VALUES "
                                                 "(1, 5, 'PsComplete', 'voucher receipt not printed'), "
                                                 "(2, 5, 'PsComplete', 'repeat payment 1')")));

    DatabaseUpdater second;
    QVERIFY2(updateProgramDatabases(second), qPrintable(second.lastTextError()));
    // Payment 1 becomes due and loses the note, hence the empty end of "1|1|". Payment 2 keeps its
    // comment and is not due.
    QCOMPARE(SqliteCli::run(base, QStringLiteral("SELECT ptId, receiptDue, comment FROM payTransaction ORDER BY ptId")),
             (QStringList{QStringLiteral("1|1|"), QStringLiteral("2|0|repeat payment 1")}));
}

void TestDatabaseUpdater::receiptMarksOfAnEarlierVersionMeanOneThing()
{
    // Unlike makeBaseAsLeftByStep(), this makes the newest file and takes changes back by hand. A
    // later step that cannot run twice therefore needs its own undoing here.
    DatabaseUpdater first;
    QVERIFY(updateProgramDatabases(first));
    const int step = stepHolding(QStringLiteral("base"), QStringLiteral("CREATE TABLE IF NOT EXISTS refundReturn"));
    QVERIFY(step > 0);
    // The file as the step before left it: payments waiting for their final
    // state without a mark, and marks that mean nothing.
    const QString base = file(QStringLiteral("base"));
    QVERIFY(withoutHeldRequests(base));
    QVERIFY(withoutRepeatedMarks(base));
    // Dropping the table drops its indexes with it, so the step can create both again. Lowering
    // user_version in the same script is what makes the next updater run that step and those after
    // it.
    QVERIFY(SqliteCli::exec(base, QStringLiteral(
        "DROP TABLE refundReturn;"
        "INSERT INTO payTransaction (ptId, userId, stateId, onlyCheck, toPay, providerId, receiptDue) VALUES "
        "(1, 5, 'PsStatus', 0, 100, 'water', 0), (2, 5, 'PsStatus', 0, 100, 'water', 0), "
        "(3, 5, 'PsPrepared', 1, 100, 'water', 1), (4, 5, 'PsCheckError', 0, 100, 'water', 1), "
        "(5, 5, 'PsComplete', 0, 100, 'water', 1), (6, 5, 'PsComplete', 0, 100, 'water', 1), "
        "(7, 5, 'PsStatus', 0, 0, 'grant', 0), (8, 5, 'PsChecked', 0, 100, 'water', 0), "
        "(9, 5, 'PsStatus', 0, 100, 'water', 0);"
        "INSERT INTO fiscalPayment (ptId, userId, sessionNumber, documentNumber) VALUES (2, 5, 7, 13), (6, 5, 7, 14);"
        "INSERT INTO fiscalOutcome (ptId, userId, isSale, state, sessionNumber, lastReceipt) VALUES "
        "(8, 5, 1, 'Unknown', 7, 14), (9, 5, 1, 'NotIssued', 7, 15);"
        "PRAGMA user_version = %1").arg(step - 1)));

    DatabaseUpdater second;
    QVERIFY2(updateProgramDatabases(second), qPrintable(second.lastTextError()));
    // Due: the one waiting whose receipt never came out, the one paid whose
    // receipt never came out, the one whose check the register may have
    // issued (until the register tells), the one whose check was not issued.
    // Not: one printed on the register at once, a check-only row, one
    // refused, one whose check was issued, a pay-out.
    QCOMPARE(SqliteCli::run(base, QStringLiteral("SELECT ptId FROM payTransaction WHERE receiptDue = 1 ORDER BY ptId")),
             (QStringList{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("8"), QStringLiteral("9")}));
    // Only the table is new; none of these payments is a return, so no return check becomes due.
    QCOMPARE(SqliteCli::value(base, QStringLiteral("SELECT count(*) FROM refundReturn")), QStringLiteral("0"));
}

void TestDatabaseUpdater::documentsOfChecksNotIssuedOfAnEarlierVersionAreOwed()
{
    DatabaseUpdater first;
    QVERIFY(updateProgramDatabases(first));
    // Found by the statement that fills refundReturn from the kept outcomes, and not by the one
    // that creates the table, which belongs to another step.
    const int step = stepHolding(QStringLiteral("base"), QStringLiteral("INSERT OR IGNORE INTO refundReturn"));
    QVERIFY(step > 0);
    // The file as the step before left it: the payments' checks kept as the
    // register settled them, or not yet, and no document owed for them.
    const QString base = file(QStringLiteral("base"));
    QVERIFY(withoutHeldRequests(base));
    // Payment 9 already has its return document, printed. The insert of the step has to pass over
    // it, or the check would be printed a second time.
    QVERIFY(SqliteCli::exec(base, QStringLiteral(
        "INSERT INTO payTransaction (ptId, userId, stateId, onlyCheck, toPay, providerId, receiptDue) VALUES "
        "(1, 5, 'PsComplete', 0, 100, 'water', 0), (2, 5, 'PsStatus', 0, 100, 'water', 0), "
        "(3, 5, 'PsComplete', 0, 100, 'water', 0), (4, 5, 'PsPayError', 0, 100, 'water', 0), "
        "(5, 5, 'PsComplete', 0, 100, 'water', 0), (6, 5, 'PsPrepared', 1, 100, 'water', 0), "
        "(7, 5, 'PsReturned', 0, 100, 'water', 0), (8, 5, 'PsReturned', 0, 100, 'water', 0), "
        "(9, 5, 'PsReturned', 0, 100, 'water', 0), (10, 5, 'PsReturned', 0, 100, 'water', 0);"
        "INSERT INTO fiscalPayment (ptId, userId, sessionNumber, documentNumber) VALUES (3, 5, 7, 13);"
        "INSERT INTO fiscalOutcome (ptId, userId, isSale, state, sessionNumber, lastReceipt) VALUES "
        "(1, 5, 1, 'NotIssued', 7, 10), (2, 5, 1, 'Unknown', 7, 11), (3, 5, 1, 'Issued', 7, 12), "
        "(4, 5, 1, 'NotIssued', 7, 13), (6, 5, 1, 'NotIssued', 7, 13), (7, 5, 0, 'NotIssued', 7, 14), "
        "(8, 5, 0, 'Issued', 7, 14), (9, 5, 0, 'NotIssued', 7, 15);"
        "INSERT INTO refundReturn (ptId, userId, printed) VALUES (9, 5, 1);"
        "PRAGMA user_version = %1").arg(step - 1)));

    DatabaseUpdater second;
    QVERIFY2(updateProgramDatabases(second), qPrintable(second.lastTextError()));
    // Owed: the receipt of the payment paid whose check was not issued, and
    // of the one waiting whose check the register has not settled yet (not
    // printed before it has); the return whose check was not issued. Not:
    // one issued, one refused, one without a check (whether it came out is
    // not known), a check-only row, a return printed or without a check.
    QCOMPARE(SqliteCli::run(base, QStringLiteral("SELECT ptId FROM payTransaction WHERE receiptDue = 1 ORDER BY ptId")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Payment 7 gets a new row, not printed. Payment 9 stays at printed = 1, and 8 and 10 get
    // none.
    QCOMPARE(SqliteCli::run(base, QStringLiteral("SELECT ptId || '|' || printed FROM refundReturn ORDER BY ptId")),
             (QStringList{QStringLiteral("7|0"), QStringLiteral("9|1")}));
}

void TestDatabaseUpdater::payOutCashOfAnEarlierVersionKept()
{
    const int marking = stepHolding(QStringLiteral("base"), QStringLiteral("ADD COLUMN cashHandedOut"));
    QVERIFY(marking > 0);
    // The file as the step before left it: a pay-out handed out (its cash
    // left the box), one whose cash is still in it, and a payment taken.
    QVERIFY(makeBaseAsLeftByStep(marking - 1));
    const QString base = file(QStringLiteral("base"));
    // In cashbox, toBox tells the direction. Payment 1 has a row of 300 leaving the box, payment 2
    // has no row of its own, and payment 3 has one coming in, so only the first may be marked.
    QVERIFY(SqliteCli::exec(base, QStringLiteral(
        "INSERT INTO payTransaction (ptId, userId, stateId, providerId, toPay) VALUES (1, 5, 'PsComplete', 'grant', 0), "
        "(2, 5, 'PsComplete', 'grant', 0), (3, 5, 'PsComplete', 'water', 100);"
        "INSERT INTO cashbox (id, amount, toBox, ptId, userId, balance) VALUES (1, 100, 1, 3, 5, 100), "
        "(2, 500, 1, 0, 5, 600), (3, 300, 0, 1, 5, 300);")));

    DatabaseUpdater second;
    QVERIFY2(updateProgramDatabases(second), qPrintable(second.lastTextError()));
    // "1|1" is the pay-out whose cash left. Payment 3 stays at 0 although cashbox knows it,
    // because its money went the other way.
    QCOMPARE(SqliteCli::run(base, QStringLiteral("SELECT ptId || '|' || cashHandedOut FROM payTransaction ORDER BY "
                                                 "ptId")),
             (QStringList{QStringLiteral("1|1"), QStringLiteral("2|0"), QStringLiteral("3|0")}));
}

void TestDatabaseUpdater::repeatsOfAnEarlierVersionMarked()
{
    DatabaseUpdater first;
    QVERIFY(updateProgramDatabases(first));
    const int marking = stepHolding(QStringLiteral("base"), QStringLiteral("ADD COLUMN repeated"));
    QVERIFY(marking > 0);
    // The file as the step before left it: a refused payment repeated by
    // another operator's, one refused and not repeated, and one repeated by
    // a payment of its own operator.
    const QString base = file(QStringLiteral("base"));
    QVERIFY(withoutHeldRequests(base));
    QVERIFY(withoutRepeatedMarks(base));
    // In repay the first pair names the new payment and the parent pair the refused one: (1, 6)
    // repeats (1, 5), and (4, 5) repeats (3, 5). Number 1 is used by both operators on purpose,
    // since a match by number alone would also mark the new payment.
    QVERIFY(SqliteCli::exec(base, QStringLiteral(
        "INSERT INTO payTransaction (ptId, userId, stateId, providerId, toPay) VALUES (1, 5, 'PsPayError', 'water', "
        "100), (2, 5, 'PsPayError', 'water', 100), (3, 5, 'PsCheckError', 'water', 100), (1, 6, 'PsComplete', "
        "'water', 100), (4, 5, 'PsComplete', 'water', 100);"
        "INSERT INTO repay (ptId, userId, parentPtId, parentUserId) VALUES (1, 6, 1, 5), (4, 5, 3, 5);"
        "PRAGMA user_version = %1").arg(marking - 1)));

    DatabaseUpdater second;
    QVERIFY2(updateProgramDatabases(second), qPrintable(second.lastTextError()));
    // Ordered by operator first, so operator 6's payment 1 comes last. The marks sit on the
    // refused parents 1 and 3 of operator 5, not on the payments that repeat them.
    QCOMPARE(SqliteCli::run(base, QStringLiteral("SELECT ptId || '|' || userId || '|' || repeated FROM payTransaction "
                                                 "ORDER BY userId, ptId")),
             (QStringList{QStringLiteral("1|5|1"), QStringLiteral("2|5|0"), QStringLiteral("3|5|1"),
                          QStringLiteral("4|5|0"), QStringLiteral("1|6|0")}));
}

void TestDatabaseUpdater::secondRunKeepsRows()
{
    DatabaseUpdater first;
    QVERIFY(updateProgramDatabases(first));
    QVERIFY(SqliteCli::exec(file(QStringLiteral("users")),
                            QStringLiteral("INSERT INTO users (userId, login) VALUES (7, 'anna')")));
    QVERIFY(SqliteCli::exec(file(QStringLiteral("base")),
                            QStringLiteral("INSERT INTO payTransaction (ptId, userId) VALUES (3, 7)")));
    // Somebody opened the file up for others in between.
    QVERIFY(QFile::setPermissions(file(QStringLiteral("base")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                      | QFileDevice::WriteOther));
    // Drops the messages of the first run, so the "up to date" line below can only come from the
    // second.
    m_log->clear();

    DatabaseUpdater second;
    QVERIFY2(updateProgramDatabases(second), qPrintable(second.lastTextError()));
    QCOMPARE(SqliteCli::value(file(QStringLiteral("users")), QStringLiteral("SELECT userId, login FROM users")),
             QStringLiteral("7|anna"));
    QCOMPARE(SqliteCli::value(file(QStringLiteral("base")), QStringLiteral("SELECT ptId, userId FROM payTransaction")),
             QStringLiteral("3|7"));
    // The rights are set again on every run, also when no step has to be applied.
    QCOMPARE(modeOf(file(QStringLiteral("base"))), 0600);
    // The version is written out here, so a second step in the description of users would need a
    // change in this line.
    QVERIFY(m_log->messages(Log4Qt::Level::INFO_INT)
                .contains(QStringLiteral("Database 'users' is up to date (version 1)")));
    // A copy is made before an update only; a start that changes nothing leaves no backup.
    QVERIFY(!QDir(backups()).exists() || QDir(backups()).isEmpty());
}

void TestDatabaseUpdater::migrationKeepsRowsAndLeavesACompleteBackup()
{
    const QString descriptions = m_descriptions->path();
    // Version 1 alone for now. The same path is written again below with two steps, which is how a
    // newer program meets an existing file.
    writeFile(descriptions + QStringLiteral("/shop.xml"), shopDescription({shopV1}));
    DatabaseUpdater updater;
    QVERIFY2(updater.initialize(databases(), descriptions, backups()), qPrintable(updater.lastTextError()));
    const QString shop = file(QStringLiteral("shop"));

    // Rows written by a connection that stays open sit in the write-ahead log,
    // not in the file itself; the copy must hold them all the same.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shop"));
    db.setDatabaseName(shop);
    QVERIFY(db.open());
    {
        // The block destroys the query before the connection is closed, while the connection
        // itself stays open through the update.
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("INSERT INTO item VALUES (1, 'tea')")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO item VALUES (2, 'milk')")));
    }
    // Makes sure that the case is the intended one: with an empty log the rows would already be in
    // the file, and a plain file copy would pass as well.
    QVERIFY(QFileInfo(shop + QStringLiteral("-wal")).size() > 0);

    writeFile(descriptions + QStringLiteral("/shop.xml"), shopDescription({shopV1, shopV2}));
    m_log->clear();
    // Runs while the other connection is still open. That one has no transaction going, so the
    // updater can get its lock.
    QVERIFY2(updater.initialize(databases(), descriptions, backups()), qPrintable(updater.lastTextError()));
    db.close();
    // Qt wants no handle left when a connection is removed, so db is emptied first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("shop"));

    QCOMPARE(SqliteCli::value(shop, QStringLiteral("PRAGMA user_version")), QStringLiteral("2"));
    // Rows from before the step show its default: price is 0.0 and not 0, because the column is
    // REAL.
    QCOMPARE(SqliteCli::run(shop, QStringLiteral("SELECT id, name, price FROM item ORDER BY id")),
             QStringList({"1|tea|0.0", "2|milk|0.0"}));
    QCOMPARE(SqliteCli::value(shop, QStringLiteral("SELECT count(*) FROM stock")), QStringLiteral("0"));

    // The backup is named after the version it holds, not the one updated to: going from 1 to 2
    // leaves shop_v1.dat.
    const QString backup = backups() + QStringLiteral("/shop_v1.dat");
    QCOMPARE(modeOf(backup), 0600);
    QCOMPARE(SqliteCli::value(backup, QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
    // The copy has the rows that were only in the log, without the price column. It is the state
    // before the step, complete.
    QCOMPARE(SqliteCli::run(backup, QStringLiteral("SELECT id, name FROM item ORDER BY id")),
             QStringList({"1|tea", "2|milk"}));

    const QStringList info = m_log->messages(Log4Qt::Level::INFO_INT);
    QVERIFY(info.contains(QStringLiteral("Database 'shop' copied to '%1'").arg(backup)));
    QVERIFY(info.contains(QStringLiteral("Update database 'shop' from version 1 to 2")));
}

void TestDatabaseUpdater::failedStepLeavesTheFileAsItWas()
{
    const QString descriptions = m_descriptions->path();
    writeFile(descriptions + QStringLiteral("/shop.xml"), shopDescription({shopV1}));
    DatabaseUpdater updater;
    QVERIFY(updater.initialize(databases(), descriptions, backups()));
    const QString shop = file(QStringLiteral("shop"));
    QVERIFY(SqliteCli::exec(shop, QStringLiteral("INSERT INTO item VALUES (1, 'tea')")));

    // Step 2 runs; the second statement of step 3 fails after the first one
    // ran.
    writeFile(descriptions + QStringLiteral("/shop.xml"),
              shopDescription({shopV1, shopV2, {QStringLiteral("CREATE TABLE till (id INTEGER)"),
                                                QStringLiteral("INSERT INTO missing VALUES (1)")}}));
    QVERIFY(!updater.initialize(databases(), descriptions, backups()));
    // The message names the version whose step failed, 3, although the file goes back to version
    // 1, undoing step 2 as well.
    QVERIFY2(updater.lastTextError().startsWith(QStringLiteral("Error update database 'shop' to version 3: ")),
             qPrintable(updater.lastTextError()));
    QVERIFY2(updater.lastTextError().contains(QStringLiteral("no such table")), qPrintable(updater.lastTextError()));

    // Nothing of either step stays.
    QCOMPARE(SqliteCli::value(shop, QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
    QCOMPARE(SqliteCli::run(shop, QStringLiteral("SELECT * FROM item")), QStringList{QStringLiteral("1|tea")});
    QCOMPARE(SqliteCli::value(shop, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('stock', "
                                                   "'till')")),
             QStringLiteral("0"));
    // One message and no more: the error told to the caller is the one logged.
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT), QStringList(updater.lastTextError()));
    QCOMPARE(updater.unupdatedFiles().size(), 1);
    QCOMPARE(updater.unupdatedFiles().first().path, shop);
    // Tells where the file stands after the failure and how far the description goes. The flag
    // below separates a step that failed from a file whose schema was wrong to begin with.
    QCOMPARE(updater.unupdatedFiles().first().version, 1);
    QCOMPARE(updater.unupdatedFiles().first().knownVersion, 3);
    QVERIFY(!updater.unupdatedFiles().first().schemaNotOfItsVersion);

    // Once the description is fixed, the same file is updated.
    writeFile(descriptions + QStringLiteral("/shop.xml"), shopDescription({shopV1, shopV2}));
    QVERIFY2(updater.initialize(databases(), descriptions, backups()), qPrintable(updater.lastTextError()));
    // A successful run clears the error of the failed one, so the same updater can be used again.
    QCOMPARE(updater.lastTextError(), QString());
    QCOMPARE(SqliteCli::value(shop, QStringLiteral("SELECT name, price FROM item")), QStringLiteral("tea|0.0"));
}

// The row is named after the database, so a stale built file shows at once which description it
// belongs to.
void TestDatabaseUpdater::builtSchemasAreThoseOfTheSteps_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"users", "command", "base", "static"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Compares the schemas stored beside a description with ones made now from the same steps. They
// differ when the description was changed and the stored file was not made again.
void TestDatabaseUpdater::builtSchemasAreThoseOfTheSteps()
{
    QFETCH(QString, name);
    // Its resource is there once an updater was made.
    DatabaseUpdater updater;
    DatabaseDescription description;
    QString error;
    QVERIFY2(description.load(QStringLiteral(":/xml/%1.xml").arg(name), error), qPrintable(error));
    QFile built(VersionSchemas::fileBeside(description.fileName()));
    QVERIFY(built.open(QIODevice::ReadOnly));
    VersionSchemas schemas;
    // read() is given the description too and has to accept the file as belonging to its steps.
    QVERIFY(schemas.read(built.readAll(), description));

    // Starts at 0, the state before the first step, so a description with n versions has n + 1
    // schemas to compare.
    for (int version = 0; version <= description.latestVersion(); ++version) {
        const StepSchemas made = StepSchemas::build(description, version);
        QVERIFY2(made.isBuilt(), qPrintable(made.error));
        QVERIFY(!made.latest.isEmpty());
        // Compared as text, so that a failure prints the differing parts. The digest is checked on
        // its own, because it is what a file is first compared by.
        QCOMPARE(schemas.at(version).atVersion.describe(), made.atVersion.describe());
        QCOMPARE(schemas.at(version).latest.describe(), made.latest.describe());
        QCOMPARE(schemas.at(version).digest, made.digest);
    }
}

void TestDatabaseUpdater::updatedFileHasTheStatementsOfItsVersion_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("from the first version") << 1;
    QTest::newRow("from version 6") << 6;
    // Computed from the description, so this row goes on covering the latest step when a new one
    // is added.
    QTest::newRow("from the version before") << newestVersion(QStringLiteral("base")).toInt() - 1;
}

// Brings an old file up to date and compares the digest of its real schema with the digest kept
// for the newest version. An ALTER TABLE changes the stored CREATE text, so this can break even
// when the tables have the right columns.
void TestDatabaseUpdater::updatedFileHasTheStatementsOfItsVersion()
{
    QFETCH(int, step);
    QVERIFY(makeBaseAsLeftByStep(step));
    DatabaseUpdater updater;
    QVERIFY2(updateProgramDatabases(updater), qPrintable(updater.lastTextError()));

    DatabaseDescription description;
    QString error;
    QVERIFY2(description.load(QStringLiteral(":/xml/base.xml"), error), qPrintable(error));
    const QByteArray built = VersionSchemas::of(description, description.latestVersion()).digest;
    QByteArray digest;
    {
        // In a block, so that db is gone before removeDatabase() below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("updated"));
        db.setDatabaseName(file(QStringLiteral("base")));
        QVERIFY(db.open());
        digest = DatabaseSchema::digestOf(db, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("updated"));
    // An empty digest means that the schema could not be read; it is checked first so that the
    // reason is printed and not a plain mismatch.
    QVERIFY2(!digest.isEmpty(), qPrintable(error));
    QCOMPARE(digest, built);
}

void TestDatabaseUpdater::statementsOfItsVersionAreEnough()
{
    const QList<QStringList> steps = {shopV1, shopV2};
    const QString descriptions = m_descriptions->path();
    const QString description = descriptions + QStringLiteral("/shop.xml");
    writeFile(description, shopDescription(steps));
    DatabaseUpdater maker;
    QVERIFY2(maker.initialize(databases(), descriptions, backups()), qPrintable(maker.lastTextError()));

    // Schemas beside it whose digests are its steps' but whose version 2
    // has a table more: compared table by table, the file would lack it.
    writeSchemasBeside(description, steps);
    QFile beside(VersionSchemas::fileBeside(description));
    QVERIFY(beside.open(QIODevice::Append));
    // Appended at the end, the line belongs to the last version in the file, version 2, whose
    // digest stays as it was.
    QVERIFY(beside.write("+table ghost\n") > 0);
    beside.close();
    DatabaseDescription read;
    QString error;
    QVERIFY2(read.load(description, error), qPrintable(error));
    // Proves that the extra table is really read. Otherwise the run below would succeed for the
    // wrong reason and show nothing.
    QVERIFY(VersionSchemas::of(read, 2).atVersion.parts().contains(QStringLiteral("table ghost")));

    DatabaseUpdater updater;
    // Succeeds only if the digest settles the matter: a comparison by tables would report that
    // table ghost is lacking.
    QVERIFY2(updater.initialize(databases(), descriptions, backups()), qPrintable(updater.lastTextError()));
    QVERIFY(updater.unupdatedFiles().isEmpty());
}

// Crosses four mismatches with three states of the schemas beside the description, twelve rows in
// all. madeAt is the version whose steps really ran, says the number then written into the file.
void TestDatabaseUpdater::schemaNotOfItsVersionIsLeftAsItWas_data()
{
    QTest::addColumn<int>("madeAt");
    QTest::addColumn<int>("says");
    QTest::addColumn<QString>("fault");
    // The steps whose schemas lie beside the description: none, all three,
    // only the first.
    QTest::addColumn<int>("schemasOfSteps");

    // Version 2 adds a column and a table, version 3 an index.
    const QString later = QStringLiteral("it has column item.price, column stock.amount, column stock.itemId, index "
                                         "stock_item, table stock of later versions");
    const QString earlier = QStringLiteral("it lacks column item.price, column stock.amount, column stock.itemId, "
                                           "index stock_item, table stock");
    // Version 2 has no index yet, so a version 1 file that says 2 lacks everything but stock_item.
    const QString earlierOneToGo =
        QStringLiteral("it lacks column item.price, column stock.amount, column stock.itemId, table stock");
    const QString laterOnePast = QStringLiteral("it has index stock_item of later versions");
    const QList<QPair<QByteArray, int>> beside = {
        {"", 0}, {", its schemas beside", 3}, {", other steps' schemas beside", 1}};
    for (const auto &[suffix, schemasOfSteps] : beside) {
        // The suffix keeps the row names apart between the three rounds of the loop.
        const auto row = [&suffix](const char *name) -> QTestData & { return QTest::newRow((name + suffix).constData()); };
        row("a later schema") << 3 << 1 << later << schemasOfSteps;
        row("an earlier schema") << 1 << 3 << earlier << schemasOfSteps;
        row("an earlier schema, one step to go") << 1 << 2 << earlierOneToGo << schemasOfSteps;
        row("a later schema, one step past") << 3 << 2 << laterOnePast << schemasOfSteps;
    }
}

void TestDatabaseUpdater::schemaNotOfItsVersionIsLeftAsItWas()
{
    QFETCH(int, madeAt);
    QFETCH(int, says);
    QFETCH(QString, fault);
    QFETCH(int, schemasOfSteps);

    const QList<QStringList> steps = {shopV1, shopV2, {QStringLiteral("CREATE INDEX stock_item ON stock (itemId)")}};
    const QString descriptions = m_descriptions->path();
    // The file is made from the first madeAt steps only: with madeAt 1 and says 3 it has the item
    // table and nothing else, yet is going to claim the index too.
    writeFile(descriptions + QStringLiteral("/shop.xml"), shopDescription(steps.mid(0, madeAt)));
    DatabaseUpdater maker;
    QVERIFY2(maker.initialize(databases(), descriptions, backups()), qPrintable(maker.lastTextError()));
    const QString shop = file(QStringLiteral("shop"));
    // Only the number is changed, not the schema, which makes the false claim. The insert names
    // its columns, because item has two or three of them depending on madeAt.
    QVERIFY(SqliteCli::exec(shop, QStringLiteral("INSERT INTO item (id, name) VALUES (1, 'tea');"
                                                 "PRAGMA user_version = %1").arg(says)));
    QFile content(shop);
    QVERIFY(content.open(QIODevice::ReadOnly));
    // Taken after the last write of the test, so that any later difference comes from the updater.
    const QByteArray before = content.readAll();
    content.close();

    // Now the full description, as the program that opens the file would have it. Without this the
    // newest version known would be madeAt.
    writeFile(descriptions + QStringLiteral("/shop.xml"), shopDescription(steps));
    if (schemasOfSteps > 0)
        writeSchemasBeside(descriptions + QStringLiteral("/shop.xml"), steps.mid(0, schemasOfSteps));
    m_log->clear();
    DatabaseUpdater updater;
    QVERIFY(!updater.initialize(databases(), descriptions, backups()));
    QCOMPARE(updater.unupdatedFiles().size(), 1);
    QCOMPARE(updater.unupdatedFiles().first().path, shop);
    QCOMPARE(updater.unupdatedFiles().first().version, says);
    // Three for every row: the number of steps in the description, not of those in the schemas
    // beside it.
    QCOMPARE(updater.unupdatedFiles().first().knownVersion, 3);
    QVERIFY(updater.unupdatedFiles().first().schemaNotOfItsVersion);
    QCOMPARE(updater.lastTextError(),
             QStringLiteral("database '%1' says it has schema version %2, but its schema is not that version's: %3; "
                            "it is left as it is")
                 .arg(shop, QString::number(says), fault));
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT), QStringList(updater.lastTextError()));

    // Not a byte written, no copy made, no log left beside it.
    QVERIFY(content.open(QIODevice::ReadOnly));
    // Compared with == inside QVERIFY rather than QCOMPARE, which keeps the bytes of a database
    // out of the test's output.
    QVERIFY(content.readAll() == before);
    QVERIFY(!QFileInfo::exists(shop + QStringLiteral("-wal")));
    QVERIFY(!QDir(backups()).exists() || QDir(backups()).isEmpty());
}

// The same newer file twice: once complete in itself, once with its last changes only in the
// write-ahead log.
void TestDatabaseUpdater::newerFileIsLeftAlone_data()
{
    QTest::addColumn<bool>("logLeft");
    QTest::newRow("closed by its release") << false;
    // That release was killed: the step is still in the log beside the file.
    QTest::newRow("its log left beside it") << true;
}

// One file from a newer release stops the whole run. The missing till database is not created
// either, unlike with a damaged file, where the others are still brought up.
void TestDatabaseUpdater::newerFileIsLeftAlone()
{
    QFETCH(bool, logLeft);
    const QString descriptions = m_descriptions->path();
    writeFile(descriptions + QStringLiteral("/shop.xml"), shopDescription({shopV1}));
    writeFile(descriptions + QStringLiteral("/till.xml"),
              shopDescription({shopV1}).replace(QLatin1String("\"shop\""), QLatin1String("\"till\"")));
    QVERIFY(QDir().mkpath(databases()));
    const QString shop = file(QStringLiteral("shop"));
    // Made by hand as version 1. WAL mode stays in the file, so the later connections write to a
    // log too.
    QVERIFY(SqliteCli::exec(shop, QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE item (id INTEGER, name TEXT);"
                                                 "INSERT INTO item VALUES (1, 'tea'); PRAGMA user_version = 1;")));
    const QString newerSteps = QStringLiteral("ALTER TABLE item ADD COLUMN colour TEXT;"
                                              "UPDATE item SET colour = 'green'; PRAGMA user_version = 3;");
    if (logLeft) {
        // The files as they are while that release has the database open.
        QTemporaryDir running;
        // The newer steps run on a copy in another folder. Its files are taken while the
        // connection is open, because closing the last connection would write the log back and
        // delete it.
        const QString open = running.filePath(QStringLiteral("shop.dat"));
        QVERIFY(QFile::copy(shop, open));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer release"));
            db.setDatabaseName(open);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The driver runs one statement per exec(), so the script is cut at its semicolons.
            // That works because none of these statements contains one.
            for (const QString &statement : newerSteps.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
            for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                // QFile::copy() does not overwrite, so an old file has to be removed first. Here
                // the result is ignored, since there may be nothing to remove.
                QFile::remove(shop + suffix);
                QVERIFY(QFile::copy(open + suffix, shop + suffix));
            }
            QVERIFY(QFile::remove(shop));
            // The main file comes from the same open copy as its log; the two belong together, and
            // SQLite would not apply the log of another file properly.
            QVERIFY(QFile::copy(open, shop));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer release"));
        // Guards the setup: without content in the log this row would be no different from the
        // other one.
        QVERIFY(QFileInfo(shop + QStringLiteral("-wal")).size() > 0);
    } else {
        QVERIFY(SqliteCli::exec(shop, newerSteps));
    }
    // The -shm file is no data: only SQLite's index of the log, which any
    // reader of the log keeps.
    QMap<QString, QByteArray> before;
    for (const QFileInfo &entry : QDir(databases()).entryInfoList(QDir::Files)) {
        if (entry.fileName().endsWith(QLatin1String("-shm")))
            continue;
        QFile content(entry.filePath());
        QVERIFY(content.open(QIODevice::ReadOnly));
        // Keyed by name in a QMap, so the keys come out sorted and can be compared with the
        // directory listing below.
        before.insert(entry.fileName(), content.readAll());
    }

    DatabaseUpdater updater;
    QVERIFY(!updater.initialize(databases(), descriptions, backups()));
    // The version is 3 in both rows. With the log left, the main file alone may still say 1, so
    // the updater has to read the log to see it.
    QVERIFY2(updater.lastTextError().contains(QStringLiteral("schema version 3, newer than version 1")),
             qPrintable(updater.lastTextError()));
    QCOMPARE(updater.newerFiles().size(), 1);
    QCOMPARE(updater.newerFiles().first().path, shop);
    QCOMPARE(updater.newerFiles().first().version, 3);
    QCOMPARE(updater.newerFiles().first().knownVersion, 1);

    // Not a byte written, no file made: not even the missing one beside it.
    QCOMPARE(QDir(databases()).entryList({QStringLiteral("*.dat"), QStringLiteral("*-wal")}, QDir::Files),
             QStringList(before.keys()));
    // The index file may exist only where there was a log to read; a file closed properly gets
    // none.
    QCOMPARE(QFileInfo::exists(shop + QStringLiteral("-shm")), logLeft);
    for (const QString &name : before.keys()) {
        QFile content(QDir(databases()).filePath(name));
        QVERIFY(content.open(QIODevice::ReadOnly));
        QVERIFY2(content.readAll() == before.value(name), qPrintable(name));
    }
    // Stricter than elsewhere: not even an empty backup folder may appear.
    QVERIFY(!QDir(backups()).exists());
    // Asked last, after the bytes were compared, because opening the file here may write the log
    // back into it.
    QCOMPARE(SqliteCli::value(shop, QStringLiteral("PRAGMA user_version")), QStringLiteral("3"));
    QCOMPARE(SqliteCli::value(shop, QStringLiteral("SELECT * FROM item")), QStringLiteral("1|tea|green"));
}

// Three kinds of damage: no database at all, nothing that can be opened as a file, and a valid
// header with a spoiled page behind it.
void TestDatabaseUpdater::damagedFileIsLeftAsItWas_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("random bytes") << "random";
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("a broken page") << "page";
}

// The damaged file is reported and left, while the healthy "till" is still created. The run as a
// whole returns false all the same.
void TestDatabaseUpdater::damagedFileIsLeftAsItWas()
{
    QFETCH(QString, damage);
    const QString descriptions = m_descriptions->path();
    writeFile(descriptions + QStringLiteral("/shop.xml"), shopDescription({shopV1, shopV2}));
    writeFile(descriptions + QStringLiteral("/till.xml"),
              shopDescription({shopV1}).replace(QLatin1String("\"shop\""), QLatin1String("\"till\"")));
    QVERIFY(QDir().mkpath(databases()));
    const QString shop = file(QStringLiteral("shop"));

    if (damage == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(shop));
    } else if (damage == QLatin1String("random")) {
        QByteArray bytes(8192, '\0');
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        // bounded(256) excludes its limit and covers the byte values 0 to 255.
        QRandomGenerator generator(22);
        for (char &byte : bytes)
            byte = char(generator.bounded(256));
        QFile random(shop);
        QVERIFY(random.open(QIODevice::WriteOnly));
        random.write(bytes);
    } else {
        // A file of version 1 whose table's first page is overwritten.
        QVERIFY(SqliteCli::exec(shop, QStringLiteral("PRAGMA page_size=4096; CREATE TABLE item (id INTEGER, name TEXT);"
                                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                                     "WHERE i < 400) INSERT INTO item SELECT i, printf('%0100d', i) "
                                                     "FROM n; PRAGMA user_version = 1;")));
        QFile broken(shop);
        QVERIFY(broken.open(QIODevice::ReadWrite));
        // Offset 4096 is where page 2 begins, the first page of item. The 64 bytes cover its
        // header, and 0x7f is no page type that SQLite knows.
        QVERIFY(broken.seek(4096));
        broken.write(QByteArray(64, '\x7f'));
    }
    QByteArray before;
    // A folder has no content to compare. For it before stays empty, and the later check by bytes
    // is skipped.
    if (QFileInfo(shop).isFile()) {
        QFile file(shop);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }
    // Read for the folder too, so that its rights are compared in any case.
    const int modeBefore = modeOf(shop);

    DatabaseUpdater updater;
    QVERIFY(!updater.initialize(databases(), descriptions, backups()));
    // The list holds the full path of the damaged file and nothing of the healthy one.
    QCOMPARE(updater.damagedFiles(), QStringList{shop});
    QVERIFY2(updater.lastTextError().contains(shop), qPrintable(updater.lastTextError()));

    // Not changed, not copied, not given other rights; the healthy file is made.
    QCOMPARE(modeOf(shop), modeBefore);
    if (!before.isEmpty()) {
        QFile file(shop);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
    }
    QVERIFY(!QFileInfo::exists(shop + QStringLiteral("-wal")));
    QVERIFY(!QDir(backups()).exists() || QDir(backups()).isEmpty());
    // Checked by version, which shows that till was not just created but got its step.
    QCOMPARE(SqliteCli::value(file(QStringLiteral("till")), QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
}

// The expected error is a piece of the message, without the file's path, which differs on each
// run.
void TestDatabaseUpdater::brokenDescriptions_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");

    QTest::newRow("not xml") << "<database name=\"shop\">" << "is not valid XML";
    // The name becomes part of a file name, so one with a path in it must be refused before it
    // leads out of the databases folder.
    QTest::newRow("name with a path") << "<database name=\"../shop\"><version number=\"1\">"
                                         "<statement>CREATE TABLE a (b)</statement></version></database>"
                                      << "has no valid <database name=...> root";
    QTest::newRow("gap in the versions")
        << "<database name=\"shop\"><version number=\"1\"><statement>CREATE TABLE a (b)</statement></version>"
           "<version number=\"3\"><statement>CREATE TABLE c (d)</statement></version></database>"
        << "version 3 found where 2 was expected";
    QTest::newRow("empty step") << "<database name=\"shop\"><version number=\"1\"/></database>"
                                << "version 1 has no statement";
    QTest::newRow("no step") << "<database name=\"shop\"/>" << "has no version";
}

// The description is refused as a whole, before any of its steps runs: even the row with a sound
// version 1 and a gap after it leaves no file.
void TestDatabaseUpdater::brokenDescriptions()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);

    writeFile(m_descriptions->filePath(QStringLiteral("shop.xml")), xml);
    DatabaseUpdater updater;
    QVERIFY(!updater.initialize(databases(), m_descriptions->path(), backups()));
    QVERIFY2(updater.lastTextError().contains(error), qPrintable(updater.lastTextError()));
    QVERIFY(!QFile::exists(file(QStringLiteral("shop"))));
}

// An empty folder counts as an error, not as nothing to do, so a missing set of descriptions
// cannot pass for a successful start.
void TestDatabaseUpdater::noDescriptions()
{
    DatabaseUpdater updater;
    QVERIFY(!updater.initialize(databases(), m_descriptions->path(), backups()));
    QCOMPARE(updater.lastTextError(),
             QStringLiteral("no database description in '%1'").arg(m_descriptions->path()));
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT), QStringList(updater.lastTextError()));
}

// No widget is used here, so the application is made without a display connection and the test
// runs on a machine that has none.
QTEST_GUILESS_MAIN(TestDatabaseUpdater)
#include "tst_databaseupdater.moc"
