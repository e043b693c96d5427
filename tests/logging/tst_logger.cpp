/*
 * Runs Qt Test cases against the Log4Qt loggers: looking them up by name, filtering by level,
 * attaching and detaching appenders, and writing from several threads. Most cases attach a
 * MemoryAppender to a logger, write through it and compare the recorded lines with the exact text
 * expected. Loggers are shared by name and outlive a single case, so each case uses names of its
 * own, and an appender or level left on one name does not reach another case. The helper
 * logMessage(), which puts a function signature before a text, is checked here too.
 */
#include <support/eventwaits.h>

#include <logging/logger.h>
#include <logging/logmessage.h>
#include <logging/memoryappender.h>

#include <QSet>
#include <QThread>
#include <QVector>
#include <QtTest>

#include <memory>

using namespace Log4Qt;

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// case itself: it fills the rows for the slot it is named after, which then runs once per row.
class tst_Logger : public QObject
{
    Q_OBJECT

private slots:
    void oneObjectPerName();
    void oneObjectPerNameAcrossThreads();
    void messagesWithoutAppenderGoNowhere();
    void memoryAppenderSeesExactText();
    void levelNumbers();
    void levelFiltering_data();
    void levelFiltering();
    void appendersAddedOnceAndRemoved();
    void concurrentWritesArriveWhole();
    void logMessageShape_data();
    void logMessageShape();
};

void tst_Logger::oneObjectPerName()
{
    Logger *gate = Logger::logger(QStringLiteral("GateLogger"));
    QVERIFY(gate);
    QCOMPARE(gate->name(), QStringLiteral("GateLogger"));
    QCOMPARE(Logger::logger(QStringLiteral("GateLogger")), gate);
    // Names are case-sensitive: another spelling gives another object.
    QVERIFY(Logger::logger(QStringLiteral("gatelogger")) != gate);
    QVERIFY(Logger::logger(QStringLiteral("SqlLogger")) != gate);
}

// Eight threads ask for the same 50 names at once. If two of them could each create a logger for
// one name, the pointers collected here would differ.
void tst_Logger::oneObjectPerNameAcrossThreads()
{
    const int threadCount = 8;
    // Sized up front so that no thread makes the vector grow. Thread t writes only slots t * 50 to
    // t * 50 + 49 (thread 2 has 100 to 149), so the writes need no lock.
    QVector<Logger *> seen(threadCount * 50);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(QThread::create([&seen, t] {
            for (int i = 0; i < 50; ++i)
                seen[t * 50 + i] = Logger::logger(QStringLiteral("Shared%1").arg(i));
        }));
        threads.back()->start();
    }
    // The results may be read only after every thread has ended.
    for (auto &thread : threads)
        QVERIFY(thread->wait(TestSupport::untilTheTestTimesOut));
    for (int i = 0; i < 50; ++i) {
        Logger *expected = Logger::logger(QStringLiteral("Shared%1").arg(i));
        for (int t = 0; t < threadCount; ++t)
            QCOMPARE(seen[t * 50 + i], expected);
    }
}

void tst_Logger::messagesWithoutAppenderGoNowhere()
{
    Logger *logger = Logger::logger(QStringLiteral("EarlyLogger"));
    logger->info(QStringLiteral("before set-up"));
    logger->error(QStringLiteral("also before"));

    // The appender comes after the first two messages and must not receive them: a logger does not
    // hold back messages for a later appender.
    auto memory = QSharedPointer<MemoryAppender>::create();
    logger->addAppender(memory);
    logger->info(QStringLiteral("after set-up"));
    QCOMPARE(memory->lines(), QStringList{QStringLiteral("after set-up")});
    logger->removeAllAppenders();
}

void tst_Logger::memoryAppenderSeesExactText()
{
    Logger *logger = Logger::logger(QStringLiteral("DefaultLogger"));
    auto memory = QSharedPointer<MemoryAppender>::create();
    logger->addAppender(memory);

    const QString text = logMessage("void Starter::initCoreObjects()", QStringLiteral("line one\nline two"));
    logger->info(text);
    logger->error(QStringLiteral("Error initialize databases: disk full"));
    // Detaching keeps what was recorded, and the shared pointer held here keeps the appender alive
    // for the checks below.
    logger->removeAppender(memory);

    // A line break inside a message does not split it: two calls give two entries, the first
    // spanning three lines.
    QCOMPARE(memory->lines(), QStringList({QStringLiteral("[void Starter::initCoreObjects()]\nline one\nline two"),
                                           QStringLiteral("Error initialize databases: disk full")}));
    QCOMPARE(memory->messages(Level::ERROR_INT),
             QStringList{QStringLiteral("Error initialize databases: disk full")});
    const QList<LoggingEvent> events = memory->events();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).level(), Level(Level::INFO_INT));
    QCOMPARE(events.at(0).loggerName(), QStringLiteral("DefaultLogger"));

    // Without a text only the bracketed signature remains. The expected string spells out this
    // method's name, so renaming the method or the class means changing it too.
    QCOMPARE(logMessage(Q_FUNC_INFO), QStringLiteral("[void tst_Logger::memoryAppenderSeesExactText()]"));

    memory->clear();
    QVERIFY(memory->lines().isEmpty());
    QVERIFY(memory->events().isEmpty());
}

void tst_Logger::levelNumbers()
{
    // Only INFO is pinned to a number; the other levels are checked by their order.
    QCOMPARE(Level(Level::INFO_INT).toInt(), 128);
    QVERIFY(Level(Level::TRACE_INT) < Level(Level::DEBUG_INT));
    QVERIFY(Level(Level::DEBUG_INT) < Level(Level::INFO_INT));
    QVERIFY(Level(Level::INFO_INT) < Level(Level::WARN_INT));
    QVERIFY(Level(Level::WARN_INT) < Level(Level::ERROR_INT));
    QCOMPARE(Level(Level::WARN_INT).toString(), QStringLiteral("WARN"));
}

void tst_Logger::levelFiltering_data()
{
    QTest::addColumn<int>("loggerLevel");
    QTest::addColumn<QStringList>("written");

    // A level of -1 tells levelFiltering() to leave the new logger's level alone, so this row
    // checks the default.
    QTest::newRow("default keeps debug, drops trace")
        << -1 << QStringList({"debug", "info", "warn", "error"});
    QTest::newRow("INFO drops debug and trace")
        << int(Level::INFO_INT) << QStringList({"info", "warn", "error"});
    QTest::newRow("ALL keeps everything")
        << int(Level::ALL_INT) << QStringList({"trace", "debug", "info", "warn", "error"});
    QTest::newRow("ERROR keeps errors only") << int(Level::ERROR_INT) << QStringList({"error"});
    QTest::newRow("OFF keeps nothing") << int(Level::OFF_INT) << QStringList();
}

void tst_Logger::levelFiltering()
{
    QFETCH(int, loggerLevel);
    QFETCH(QStringList, written);

    // A fresh name per row: the default level is that of a new logger.
    Logger *logger = Logger::logger(QStringLiteral("Levels-") + QTest::currentDataTag());
    // The row names must stay unique, since a repeated one would return the logger whose level an
    // earlier row has already set.
    if (loggerLevel >= 0)
        logger->setLevel(static_cast<Level::Value>(loggerLevel));
    auto memory = QSharedPointer<MemoryAppender>::create();
    logger->addAppender(memory);

    logger->trace(QStringLiteral("trace"));
    logger->debug(QStringLiteral("debug"));
    logger->info(QStringLiteral("info"));
    logger->warn(QStringLiteral("warn"));
    logger->error(QStringLiteral("error"));

    // Each message reads as its own level, so the list shows both what passed and in which order.
    QCOMPARE(memory->lines(), written);
    logger->removeAllAppenders();
}

void tst_Logger::appendersAddedOnceAndRemoved()
{
    Logger *logger = Logger::logger(QStringLiteral("AppenderList"));
    auto first = QSharedPointer<MemoryAppender>::create();
    auto second = QSharedPointer<MemoryAppender>::create();
    logger->addAppender(first);
    // Adding the same appender again changes nothing. Were it kept twice, the list would hold
    // three and "both" would reach the first appender twice.
    logger->addAppender(first);
    logger->addAppender(second);
    QCOMPARE(logger->appenders().size(), 2);

    logger->info(QStringLiteral("both"));
    logger->removeAppender(first);
    logger->info(QStringLiteral("second only"));
    logger->removeAllAppenders();
    logger->info(QStringLiteral("nobody"));

    QCOMPARE(first->lines(), QStringList{QStringLiteral("both")});
    QCOMPARE(second->lines(), QStringList({QStringLiteral("both"), QStringLiteral("second only")}));
    QVERIFY(logger->appenders().isEmpty());
}

void tst_Logger::concurrentWritesArriveWhole()
{
    // The archiving thread and the device search threads log beside the GUI
    // thread, into the same appender through two loggers.
    Logger *device = Logger::logger(QStringLiteral("ThreadedDevice"));
    Logger *general = Logger::logger(QStringLiteral("ThreadedDefault"));
    auto memory = QSharedPointer<MemoryAppender>::create();
    device->addAppender(memory);
    general->addAppender(memory);

    const int threadCount = 6;
    const int perThread = 500;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Odd threads write through one logger and even ones through the other, 1500 messages
        // each, so the shared appender is entered from both.
        Logger *logger = t % 2 ? device : general;
        threads.emplace_back(QThread::create([logger, t] {
            // The constant perThread needs no capture, as only its compile-time value is read.
            for (int i = 0; i < perThread; ++i)
                logger->info(QStringLiteral("thread %1 message %2").arg(t).arg(i));
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(TestSupport::untilTheTestTimesOut));
    device->removeAllAppenders();
    general->removeAllAppenders();

    const QStringList lines = memory->lines();
    QCOMPARE(lines.size(), threadCount * perThread);
    // The count of 3000 shows that nothing was lost or added; the set shows that no line stands in
    // for another.
    QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), threadCount * perThread);
    // Each thread's messages keep their order.
    QVector<int> next(threadCount, 0);
    // Anchored at both ends, so two messages run together or one cut short fail to match.
    const QRegularExpression shape(QStringLiteral("^thread (\\d+) message (\\d+)$"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = shape.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const int t = match.captured(1).toInt();
        // Threads may interleave freely, but each one's numbers must come as 0, 1, 2 and so on,
        // counted separately in next.
        QCOMPARE(match.captured(2).toInt(), next[t]++);
    }
}

void tst_Logger::logMessageShape_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << "virtual bool SQLiteWrk::connectDB(const QString&)" << "Open database"
                          << "[virtual bool SQLiteWrk::connectDB(const QString&)]\nOpen database";
    // No line break may trail the signature when there is no text; a null string gives the same
    // result as an empty one.
    QTest::newRow("empty text is the signature alone")
        << "virtual bool PinScheme::start()" << "" << "[virtual bool PinScheme::start()]";
    QTest::newRow("null text") << "void Starter::quit()" << QString() << "[void Starter::quit()]";
    // Filling in the text with chained QString::arg() calls could replace these marks.
    QTest::newRow("placeholders in the text stay") << "void f()" << "50%1 %2 done"
                                                   << "[void f()]\n50%1 %2 done";
    QTest::newRow("multi-line text") << "void f()" << "a\nb" << "[void f()]\na\nb";
}

void tst_Logger::logMessageShape()
{
    QFETCH(QString, signature);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // The temporary byte array lives until the whole comparison ends, so the pointer stays valid
    // during the call.
    QCOMPARE(logMessage(signature.toUtf8().constData(), text), expected);
}

// Starts a QCoreApplication, so the cases run without a display.
QTEST_GUILESS_MAIN(tst_Logger)
#include "tst_logger.moc"
