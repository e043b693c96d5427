/*
 * Checks the command queue that SQLiteWrk keeps in the commandQueue table: adding, picking the
 * next due command, reading by id, changing states and logging failures. Each test gets a new
 * DbFixture and a connected SQLiteWrk, with the test clock standing at 2026-03-05 12:00. Commands
 * go in through the worker, while the fixture reads or alters the rows with plain SQL. The time
 * stamps come from SQLite's own datetime('now'), so the clock has to be installed before a
 * connection is opened and set before rows are written.
 */
#include "dbfixture.h"

#include <common/enumkeys.h>
#include <dbworker/sqlitewrk.h>
#include <support/testclock/testclock.h>

#include <QRegularExpression>
#include <QtTest>

namespace {

// Has to stay in lower case: getCommand finds rows queued under the lower-case name and no others,
// as recipientLetterCase shows.
const QString handler = QStringLiteral("vazoridivo");

// Leaves the id out, since addCommand gives one. Among the commands that are due, the lowest
// runOrder is picked first.
Command command(CommandType::TypeId type, int runOrder = 1, const QString &whom = handler)
{
    Command result;
    result.type = type;
    result.runOrder = runOrder;
    result.params = QStringLiteral("<params a=\"1\"/>");
    result.who = QStringLiteral("Authorization");
    result.whom = whom;
    return result;
}

} // namespace

class TestSqliteWrkCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addCommandStoresARow();
    void addCommandGivesFreshIds();
    void addCommandFailureStillGivesAnId();
    void handlerPickOrder();
    void recipientLetterCase();
    void getCommandReplacesTheWholeCommand();
    void getCommandByIdReadsBack();
    void unknownTypeKeyReadsAsTheLastType();
    void commandState_data();
    void commandState();
    void changeCommandState();
    void changeCommandStateOfAnUnknownId();
    void setOldCommandToError();
    void failuresAreLogged();

private:
    // Works on its own copy because addCommand writes the new id into its argument. An empty
    // string means that the insert failed.
    QString add(Command c)
    {
        if (!m_wrk->addCommand(c))
            return QString();
        return c.id;
    }
    // Dates the last state change of a command back by an SQLite modifier.
    // The state changed the seconds before the moment the test set.
    bool setState(const QString &id, int status, int secondsAgo)
    {
        // Counted from the test clock and written in the same text form as SQLite's DATETIME, so
        // comparing the strings compares the times. With the clock at 12:00:00, 60 seconds ago
        // gives '2026-03-05 11:59:00'.
        const QString updated = TestClock::now().addSecs(-secondsAgo).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return m_db->exec("command", QStringLiteral("UPDATE commandQueue SET status=%1, stateUpdate='%2' WHERE id='%3'")
                                         .arg(status)
                                         .arg(updated, id));
    }

    // Declared before the worker, so it is destroyed after it. cleanup() keeps the same order by
    // hand.
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<SQLiteWrk> m_wrk;
};

void TestSqliteWrkCommands::initTestCase()
{
    // Before the first connection: the databases' clock is the program's.
    QVERIFY(TestClock::install());
}

void TestSqliteWrkCommands::init()
{
    // Set before the databases are made, so that 12:00:00 is the stamp the tests can expect in
    // postDate and stateUpdate.
    TestClock::set(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    m_db.reset(new DbFixture);
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_wrk.reset(new SQLiteWrk);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    // Connecting writes its own info messages. They are dropped here because several tests compare
    // the whole list of messages.
    m_db->clearLog();
}

void TestSqliteWrkCommands::cleanup()
{
    // Some tests have disconnected already; a second call is allowed. The connections go before
    // the fixture whose files they use.
    m_wrk->disconnectDB();
    m_wrk.reset();
    m_db.reset();
    TestClock::release();
}

void TestSqliteWrkCommands::addCommandStoresARow()
{
    // The mixed case shows that the recipient is stored just as it was given, without lowering.
    Command c = command(CommandType::Init, 4, "VaZoRiDiVo");
    c.who = "Authorization";
    QVERIFY(m_wrk->addCommand(c));

    // quote() tells an empty string from NULL, and typeof() tells the number 1 from the text '1'.
    // The insert names neither resultCode nor report, so both empty strings come from the table's
    // defaults. The last 1 means that the two stamps are equal.
    QCOMPARE(m_db->value("command", "SELECT id, params, type, runOrder, status, typeof(status), who, whom, "
                                    "quote(resultCode), quote(report), postDate = stateUpdate FROM commandQueue"),
             c.id + "|<params a=\"1\"/>|Init|4|1|integer|Authorization|VaZoRiDiVo|''|''|1");
    QCOMPARE(m_db->value("command", "SELECT postDate FROM commandQueue"), QStringLiteral("2026-03-05 12:00:00"));
    // Compares the complete list, so a second info message would fail here as well. The statement
    // is matched to the letter, with its spaces and line breaks.
    QCOMPARE(m_db->messages(Log4Qt::Level::INFO_INT),
             QStringList(DbFixture::message(
                 "virtual bool SQLiteWrk::addCommand(Command&)",
                 "Insert command:\nINSERT INTO commandQueue (id,params,type,runOrder,postDate,stateUpdate,status, "
                 "who,whom) \nVALUES (?, ?, ?, ?, DATETIME('now','localtime'),DATETIME('now','localtime'), ?, ?, ?)")));
}

void TestSqliteWrkCommands::addCommandGivesFreshIds()
{
    // Lower-case hex without the braces that QUuid::toString() adds by default; 32 digits and 4
    // hyphens make 36 characters.
    const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    Command c = command(CommandType::Balance);
    // An id set by the caller is overwritten, not kept.
    c.id = "{given-by-caller}";
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(m_wrk->addCommand(c));
        QVERIFY2(uuid.match(c.id).hasMatch(), qPrintable(c.id));
        // The same object is queued three times, and from the second pass on it still carries the
        // id of the pass before. Each call must replace it, or the rows would share one id.
        QVERIFY(!ids.contains(c.id));
        ids.append(c.id);
    }
    // The rows come back ordered by id, while the list is in the order of adding.
    ids.sort();
    QCOMPARE(m_db->rows("command", "SELECT id FROM commandQueue ORDER BY id"), ids);
}

// The id is given before the insert is tried, so a filled id doesn't prove that the command was
// stored. Callers have to look at the return value.
void TestSqliteWrkCommands::addCommandFailureStillGivesAnId()
{
    m_wrk->disconnectDB();
    Command c = command(CommandType::Balance);
    QVERIFY(!m_wrk->addCommand(c));
    QCOMPARE(c.id.size(), 36);
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    // The message is checked at its beginning and its end. The driver's own error text stands
    // between them and isn't pinned down.
    QVERIFY2(errors.first().startsWith(
                 DbFixture::message("virtual bool SQLiteWrk::addCommand(Command&)", "Error add command: \"")),
             qPrintable(errors.first()));
    QVERIFY(errors.first().endsWith("\"\nINSERT INTO commandQueue (id,params,type,runOrder,postDate,stateUpdate,"
                                    "status, who,whom) \nVALUES (?, ?, ?, ?, DATETIME('now','localtime'),"
                                    "DATETIME('now','localtime'), ?, ?, ?)"));
}

// A command is due when it waits (status 1), or when it was sent (status 2) more than two minutes
// ago. Of those due, the lowest runOrder wins. Done and Error take a command out for good.
void TestSqliteWrkCommands::handlerPickOrder()
{
    const QString a = add(command(CommandType::Balance, 2));
    const QString b = add(command(CommandType::Rates, 1));
    const QString c = add(command(CommandType::Commissions, 3));
    // B has the lowest runOrder, yet at 60 seconds it isn't due. That leaves A with 2 and C with
    // 3, so A comes first.
    QVERIFY(setState(b, 2, 60));
    QVERIFY(setState(c, 2, 5 * 60));

    // A waits; B was sent a minute ago; C was sent five minutes ago and got
    // no answer, so it is due again.
    Command next;
    next.whom = handler;
    QVERIFY(m_wrk->getCommand(next));
    QCOMPARE(next.id, a);
    QVERIFY(m_wrk->changeCommandState(a, CommandState::Done, RequestResultCode::CodeId(0), "ok"));

    // The recipient isn't set again: the command filled in by the last call still carries the
    // handler's name.
    QVERIFY(m_wrk->getCommand(next));
    QCOMPARE(next.id, c);
    // Marking it as sent stamps stateUpdate with the current 12:00:00, which starts another two
    // minutes of waiting.
    QVERIFY(m_wrk->changeCommandState(c, CommandState::Sent, RequestResultCode::CodeId(0), QString()));

    // C has just been sent again, B not long ago: nothing is due.
    next.whom = handler;
    QVERIFY(!m_wrk->getCommand(next));

    // The comparison is strict, so exactly 120 seconds would not be enough: 11:58:00 is not less
    // than 11:58:00. With 121 seconds the stamp is 11:57:59 and B is due.
    QVERIFY(setState(b, 2, 121));
    QVERIFY(m_wrk->getCommand(next));
    QCOMPARE(next.id, b);
    QVERIFY(m_wrk->changeCommandState(b, CommandState::Error, RequestResultCode::CodeId(8), "Command deleted"));
    QVERIFY(!m_wrk->getCommand(next));
    // When nothing is due, the passed command keeps what it held, here the id of B. The return
    // value alone tells that no command was found.
    QCOMPARE(next.id, b);
}

void TestSqliteWrkCommands::recipientLetterCase()
{
    const QString lower = add(command(CommandType::Balance, 1, "vazoridivo"));
    // Both other rows have runOrder 0 and would be picked before the lower-case row if their
    // recipient matched.
    add(command(CommandType::Init, 0, "VAZORIDIVO"));
    add(command(CommandType::Init, 0, "someone else"));

    Command next;
    // The name asked for is lowered before the search, but the stored one is compared as it
    // stands.
    next.whom = "VaZoRiDiVo";
    QVERIFY(m_wrk->getCommand(next));
    QCOMPARE(next.id, lower);
    QVERIFY(m_wrk->changeCommandState(lower, CommandState::Done, RequestResultCode::CodeId(0), QString()));
    // The row queued in capitals is never found, whatever the asking case.
    for (const QString whom : {"vazoridivo", "VAZORIDIVO"}) {
        next.whom = whom;
        QVERIFY(!m_wrk->getCommand(next));
    }
}

void TestSqliteWrkCommands::getCommandReplacesTheWholeCommand()
{
    const QString id = add(command(CommandType::Rates, 5));
    Command next;
    next.whom = handler;
    // extra is no column of the insert, so it can't come back from the queue. The 9 and the params
    // set here must not survive the call, because the command is replaced as a whole and not
    // merged.
    next.extra = 9;
    next.params = "mine";
    QVERIFY(m_wrk->getCommand(next));
    QCOMPARE(next.id, id);
    QCOMPARE(next.type, CommandType::Rates);
    QCOMPARE(next.runOrder, 5);
    QCOMPARE(next.params, QStringLiteral("<params a=\"1\"/>"));
    // who is stored as "Authorization" but read back in lower case.
    QCOMPARE(next.who, QStringLiteral("authorization"));
    QCOMPARE(next.whom, handler);
    QCOMPARE(next.extra, 0);
}

void TestSqliteWrkCommands::getCommandByIdReadsBack()
{
    Command queued = command(CommandType::ProviderList, 3, "VaZoRiDiVo");
    queued.who = "UpdateProvider";
    queued.extra = 4;
    QVERIFY(m_wrk->addCommand(queued));

    const Command read = m_wrk->getCommandByID(queued.id);
    QCOMPARE(read.id, queued.id);
    QCOMPARE(read.type, CommandType::ProviderList);
    QCOMPARE(read.params, queued.params);
    QCOMPARE(read.who, QStringLiteral("updateprovider"));
    QCOMPARE(read.whom, handler);
    QCOMPARE(read.runOrder, 3);
    QCOMPARE(read.extra, 0);

    m_db->clearLog();
    // An unknown id is no error: the result is a default command and one info message that names
    // the id.
    const Command missing = m_wrk->getCommandByID("no-such-id");
    // Type and runOrder are compared with a fresh Command, so the test holds for whatever defaults
    // the struct has.
    const Command defaults;
    QCOMPARE(missing.id, QString());
    QCOMPARE(missing.type, defaults.type);
    QCOMPARE(missing.runOrder, defaults.runOrder);
    QCOMPARE(missing.who, QString());
    QCOMPARE(missing.whom, QString());
    QCOMPARE(missing.params, QString());
    const QStringList info = m_db->messages(Log4Qt::Level::INFO_INT);
    QCOMPARE(info.size(), 1);
    QVERIFY2(info.first().contains("no-such-id"), qPrintable(info.first()));
}

void TestSqliteWrkCommands::unknownTypeKeyReadsAsTheLastType()
{
    const QString id = add(command(CommandType::Balance));
    QVERIFY(m_db->exec("command", "UPDATE commandQueue SET type='NoSuchType'"));
    // A key that matches no type falls back to the last enumerator. Taken from EnumKeys, the
    // expected value follows when types are added.
    QCOMPARE(m_wrk->getCommandByID(id).type, EnumKeys::last<CommandType::TypeId>());
}

void TestSqliteWrkCommands::commandState_data()
{
    // Plain ints, so that a row can also carry 7, which is no valid state.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("waiting") << 1 << int(CommandState::Waiting);
    QTest::newRow("sent") << 2 << int(CommandState::Sent);
    QTest::newRow("done") << 3 << int(CommandState::Done);
    QTest::newRow("error") << 4 << int(CommandState::Error);
    // Neither done nor failed: a caller waiting for the outcome keeps waiting.
    QTest::newRow("unknown number") << 7 << int(EnumKeys::last<CommandState::StateId>());
    // The -1 is never stored; it tells the test to ask for an id that isn't in the table.
    QTest::newRow("missing row") << -1 << int(EnumKeys::last<CommandState::StateId>());
}

void TestSqliteWrkCommands::commandState()
{
    QFETCH(int, stored);
    QFETCH(int, expected);

    const QString id = add(command(CommandType::Init));
    if (stored >= 0) {
        QVERIFY(m_db->exec("command", QStringLiteral("UPDATE commandQueue SET status=%1").arg(stored)));
        QCOMPARE(int(m_wrk->getCommandStateById(id)), expected);
    } else {
        QCOMPARE(int(m_wrk->getCommandStateById("no-such-id")), expected);
    }
    // The fallback for unknown and missing states works only while the last enumerator is neither
    // Done nor Error. Putting one of these at the end of the enum would make such commands look
    // finished.
    const CommandState::StateId last = EnumKeys::last<CommandState::StateId>();
    QVERIFY(last != CommandState::Done && last != CommandState::Error);
}

void TestSqliteWrkCommands::changeCommandState()
{
    const QString id = add(command(CommandType::Init));
    const QString other = add(command(CommandType::Balance));
    // Moves the stamp back to 11:50:00. The 12:00:00 expected below then proves that the change
    // wrote a new one.
    QVERIFY(setState(id, 2, 10 * 60));
    m_db->clearLog();

    QVERIFY(m_wrk->changeCommandState(id, CommandState::Error, RequestResultCode::CodeId(8), "Command deleted"));
    // The state is stored as a number, but the result code as its key text and not as 8.
    QCOMPARE(m_db->value("command", QStringLiteral("SELECT status, typeof(status), resultCode, report, stateUpdate "
                                                   "FROM commandQueue WHERE id='%1'")
                                        .arg(id)),
             "4|integer|" + EnumKeys::key(RequestResultCode::CodeId(8)) + "|Command deleted|2026-03-05 12:00:00");
    QCOMPARE(m_db->value("command", QStringLiteral("SELECT status FROM commandQueue WHERE id='%1'").arg(other)),
             QStringLiteral("1"));
    QCOMPARE(m_db->messages(Log4Qt::Level::INFO_INT),
             QStringList(DbFixture::message(
                 "virtual bool SQLiteWrk::changeCommandState(QString, CommandState::StateId, "
                 "RequestResultCode::CodeId, QString)",
                 "Change command state:\nUPDATE commandQueue SET status=?, stateUpdate=DATETIME('now','localtime'), "
                 "resultCode=?, report=? WHERE id=?")));
    // An empty key would weaken the comparison above, since resultCode is an empty string in a row
    // that was never changed.
    QVERIFY(!EnumKeys::key(RequestResultCode::CodeId(8)).isEmpty());
}

void TestSqliteWrkCommands::changeCommandStateOfAnUnknownId()
{
    add(command(CommandType::Init));
    m_db->clearLog();
    // An update that touches no row still counts as success, so true doesn't prove that the
    // command exists. Unlike a real change, it leaves no message in the log.
    QVERIFY(m_wrk->changeCommandState("no-such-id", CommandState::Done, RequestResultCode::CodeId(0), QString()));
    QVERIFY(m_db->lines().isEmpty());
    QCOMPARE(m_db->value("command", "SELECT status FROM commandQueue"), QStringLiteral("1"));
}

void TestSqliteWrkCommands::setOldCommandToError()
{
    struct Row {
        CommandType::TypeId type;
        int status;
        QString whom;
        int expected;
    };
    // Waiting or sent commands of five types, queued for the lower-case handler, turn to 4. The
    // other rows show what protects a command: a finished state, the types Balance and Check, or
    // another recipient, the name in capitals included.
    const QList<Row> rows = {
        {CommandType::ProviderList, 1, handler, 4}, {CommandType::Commissions, 2, handler, 4},
        {CommandType::Rates, 1, handler, 4},        {CommandType::Init, 2, handler, 4},
        {CommandType::MaxId, 1, handler, 4},        {CommandType::Init, 3, handler, 3},
        {CommandType::Rates, 4, handler, 4},        {CommandType::Balance, 1, handler, 1},
        {CommandType::Check, 2, handler, 2},        {CommandType::ProviderList, 1, "logoloader", 1},
        {CommandType::Init, 2, "VAZORIDIVO", 2}};
    QStringList ids;
    for (const Row &row : rows) {
        const QString id = add(command(row.type, 1, row.whom));
        // One minute is enough to be turned to error, so age plays no part in the choice.
        QVERIFY(setState(id, row.status, 60));
        ids.append(id);
    }

    QVERIFY(m_wrk->setOldCommandToError());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(m_db->value("command", QStringLiteral("SELECT status FROM commandQueue WHERE id='%1'").arg(ids.at(i)))
                     .toInt(),
                 rows.at(i).expected);
    }
}

void TestSqliteWrkCommands::failuresAreLogged()
{
    const QString id = add(command(CommandType::Init));
    // Without the table the statements fail while the connection stays open, which gives SQLite's
    // own error text.
    QVERIFY(m_db->exec("command", "DROP TABLE commandQueue"));
    m_db->clearLog();

    Command next;
    next.whom = handler;
    QVERIFY(!m_wrk->getCommand(next));
    // A failed query returns the same default command as an unknown id. The level of the logged
    // message tells the two apart.
    QCOMPARE(m_wrk->getCommandByID(id).id, QString());
    QCOMPARE(m_wrk->getCommandStateById(id), EnumKeys::last<CommandState::StateId>());
    QVERIFY(!m_wrk->changeCommandState(id, CommandState::Done, RequestResultCode::CodeId(0), QString()));
    QVERIFY(!m_wrk->setOldCommandToError());
    QVERIFY(!m_wrk->deleteOldCommand(3));

    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    // One error for each failing call, in the order of the calls above. The beginnings stop after
    // SQLite's message, so what the driver adds isn't fixed.
    const QStringList starts = {
        "[virtual bool SQLiteWrk::getCommand(Command&)]\nError find command: \"no such table: commandQueue",
        "[virtual Command SQLiteWrk::getCommandByID(QString)]\nError find command by id=\"" + id +
            "\" : \"no such table: commandQueue",
        "[virtual CommandState::StateId SQLiteWrk::getCommandStateById(QString)]\nError find command status by "
        "commandId=\"" + id + "\" : \"no such table: commandQueue",
        "[virtual bool SQLiteWrk::changeCommandState(QString, CommandState::StateId, RequestResultCode::CodeId, "
        "QString)]\nError change command state (id=" + id + "): \"no such table: commandQueue",
        "[virtual bool SQLiteWrk::setOldCommandToError()]\nError set old command to error: \"no such table: "
        "commandQueue",
        "[bool SQLiteWrk::deleteOldCommand(int)]\nError delete command: \"no such table: commandQueue"};
    QCOMPARE(errors.size(), starts.size());
    for (int i = 0; i < starts.size(); ++i)
        QVERIFY2(errors.at(i).startsWith(starts.at(i)), qPrintable(errors.at(i)));
    // Statements are logged with their placeholders, never with values.
    QVERIFY(errors.at(0).endsWith("\"\nSELECT id FROM commandQueue WHERE whom=? AND (status=1 OR (status=2 AND "
                                  "stateUpdate < datetime('now','localtime','-2 minutes'))) ORDER BY runOrder LIMIT 1"));
    QVERIFY(errors.at(3).endsWith("\"\nUPDATE commandQueue SET status=?, stateUpdate=DATETIME('now','localtime'), "
                                  "resultCode=?, report=? WHERE id=?"));
}

// The class is declared in a source file, so its moc output has to be included below, after the
// class.
QTEST_GUILESS_MAIN(TestSqliteWrkCommands)
#include "tst_sqlitewrkcommands.moc"
