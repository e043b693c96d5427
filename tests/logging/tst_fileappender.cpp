/*
 * Tests the file appenders end to end: an appender is given a layout and a file, activated and
 * added to a logger, and the lines that reach the disk are read back and compared. Each test works
 * in a temporary folder of its own, made by init() and deleted by cleanup(). Loggers are looked up
 * by name and outlive a test, so freshLogger() strips and records them, and cleanup() strips them
 * again. The tests of the daily roll replace the clock by a local variable that they move from day
 * to day.
 */
#include <support/eventwaits.h>

#include <logging/dailyrollingfileappender.h>
#include <logging/fileappender.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <logging/ttcclayout.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace Log4Qt;

namespace {

// The quoted dot is taken literally, so the file of 5 March 2026 gets the suffix ".2026-03-05"
// when it is rolled.
const QString kRollPattern = QStringLiteral("'.'yyyy-MM-dd");

// Gives an empty list for a file that cannot be opened, the same as for an empty one. A check that
// a file was never made therefore asks QFile::exists() instead.
QStringList readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A closing line break leaves one empty string after the split: "a\nb\n" becomes "a", "b" and
    // "". Only that one is removed, so blank lines written on purpose still count.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QSharedPointer<Layout> ttcc()
{
    return QSharedPointer<TTCCLayout>::create(TTCCLayout::ISO8601);
}

// The message part of a TTCC line.
QString messageOf(const QString &line)
{
    // The first " - " ends the prefix, so a message with a dash of its own stays whole: "INFO X -
    // a - b" gives "a - b". The dashes of the date have no spaces around them. A line without the
    // separator, such as the second line of a message, gives an empty string.
    const int dash = line.indexOf(QStringLiteral(" - "));
    return dash < 0 ? QString() : line.mid(dash + 3);
}

QStringList messagesOf(const QString &fileName)
{
    QStringList messages;
    for (const QString &line : readLines(fileName))
        messages << messageOf(line);
    return messages;
}

} // namespace

class tst_FileAppender : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twoLoggersWriteTheirOwnDayFiles();
    void restartOnTheSameDay_data();
    void restartOnTheSameDay();
    void dailyRollWithInjectedDate();
    void rollIntoExistingDayFile();
    void eventsBeforeActivationAreDropped();
    void unopenableFileLeavesLoggerWithoutOutput();
    void concurrentWritesKeepLinesWhole();

private:
    Logger *freshLogger(const QString &name);

    std::unique_ptr<QTemporaryDir> m_home;
    // Not owned: the loggers are only stripped of their appenders, never deleted here.
    QList<Logger *> m_used;
};

// Runs before every test function and every data row, so no row finds the files of the one before.
void tst_FileAppender::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
}

void tst_FileAppender::cleanup()
{
    // The appenders go before the folder they write to. An injected clock also refers to a local
    // variable of the finished test, so its appender must not stay on a logger that a later test
    // uses.
    for (Logger *logger : qAsConst(m_used))
        logger->removeAllAppenders();
    m_used.clear();
    m_home.reset();
}

Logger *tst_FileAppender::freshLogger(const QString &name)
{
    Logger *logger = Logger::logger(name);
    logger->removeAllAppenders();
    // Sets the threshold that twoLoggersWriteTheirOwnDayFiles() relies on when it expects a debug
    // message to be dropped.
    logger->setLevel(Level::INFO_INT);
    m_used << logger;
    return logger;
}

void tst_FileAppender::twoLoggersWriteTheirOwnDayFiles()
{
    const QString month = m_home->path() + QStringLiteral("/logs/2026_03");
    // The folders have to exist beforehand: with a missing folder no file appears, as
    // unopenableFileLeavesLoggerWithoutOutput() shows.
    QVERIFY(QDir().mkpath(month + QStringLiteral("/gate")));
    const QString gateFile = month + QStringLiteral("/gate/log_05.txt");
    const QString defaultFile = month + QStringLiteral("/log_05.txt");

    Logger *gate = freshLogger(QStringLiteral("GateLogger"));
    Logger *general = freshLogger(QStringLiteral("DefaultLogger"));
    for (const auto &[logger, fileName] : {qMakePair(gate, gateFile), qMakePair(general, defaultFile)}) {
        auto appender = QSharedPointer<DailyRollingFileAppender>::create(ttcc(), fileName, kRollPattern);
        appender->activateOptions();
        logger->addAppender(appender);
    }

    gate->info(QStringLiteral("Send GET command PayPayment"));
    general->info(QStringLiteral("[bool Starter::start()]\nstarted"));
    general->debug(QStringLiteral("dropped at INFO"));
    gate->error(QStringLiteral("Network error"));

    const QStringList gateLines = readLines(gateFile);
    QCOMPARE(gateLines.size(), 2);
    // Pins the whole line, from the date with milliseconds to the message. The test's own thread
    // shows as "main", while the worker threads further down show as a hexadecimal number.
    QVERIFY2(QRegularExpression(QStringLiteral(
                 "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[main\\] INFO GateLogger - "
                 "Send GET command PayPayment$")).match(gateLines.at(0)).hasMatch(),
             qPrintable(gateLines.at(0)));
    QCOMPARE(messageOf(gateLines.at(1)), QStringLiteral("Network error"));
    QVERIFY(gateLines.at(1).contains(QStringLiteral(" ERROR GateLogger - ")));

    // The message's own line break is kept as written.
    const QStringList defaultLines = readLines(defaultFile);
    // Both lines come from one info() call, whose message holds a line break; the debug message
    // would have made a third.
    QCOMPARE(defaultLines.size(), 2);
    QVERIFY(defaultLines.at(0).endsWith(QStringLiteral(" INFO DefaultLogger - [bool Starter::start()]")));
    QCOMPARE(defaultLines.at(1), QStringLiteral("started"));
}

void tst_FileAppender::restartOnTheSameDay_data()
{
    QTest::addColumn<bool>("daily");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QStringList>("expected");

    // The append value has no effect in this row, as the daily appender is created without it and
    // is expected to keep the earlier lines.
    QTest::newRow("day file continues") << true << true << QStringList({"first run", "second run"});
    QTest::newRow("plain file rewritten") << false << false << QStringList({"second run"});
    QTest::newRow("plain file appended") << false << true << QStringList({"first run", "second run"});
}

void tst_FileAppender::restartOnTheSameDay()
{
    QFETCH(bool, daily);
    QFETCH(bool, append);
    QFETCH(QStringList, expected);

    const QString fileName = m_home->filePath(QStringLiteral("databaseupdater.log"));
    Logger *logger = freshLogger(QStringLiteral("DatabaseUpdater"));
    // Each pass stands for one run of the program: a new appender opens the same file, writes one
    // line and is taken off the logger before the next pass begins.
    for (const QString &text : {QStringLiteral("first run"), QStringLiteral("second run")}) {
        QSharedPointer<FileAppender> appender;
        if (daily)
            appender = QSharedPointer<DailyRollingFileAppender>::create(ttcc(), fileName, kRollPattern);
        else
            appender = QSharedPointer<FileAppender>::create(ttcc(), fileName, append);
        appender->activateOptions();
        logger->addAppender(appender);
        logger->info(text);
        logger->removeAllAppenders();
    }
    QCOMPARE(messagesOf(fileName), expected);
}

void tst_FileAppender::dailyRollWithInjectedDate()
{
    const QString fileName = m_home->filePath(QStringLiteral("log_05.txt"));
    QDateTime now(QDate(2026, 3, 5), QTime(23, 59, 58));
    auto appender = QSharedPointer<DailyRollingFileAppender>::create(ttcc(), fileName, kRollPattern);
    // The lambda holds a reference, so assigning to now moves the appender's clock, and now has to
    // outlive every call that logs. It is set before activation so that the real date plays no
    // part.
    appender->setClock([&now] { return now; });
    appender->activateOptions();
    Logger *logger = freshLogger(QStringLiteral("RollLogger"));
    logger->addAppender(appender);

    logger->info(QStringLiteral("on the 5th"));
    // Three seconds later the day has changed. The next message makes the roll: the old file takes
    // the suffix of the day it holds, the 5th, and the message itself starts a new file.
    now = QDateTime(QDate(2026, 3, 6), QTime(0, 0, 1));
    logger->info(QStringLiteral("on the 6th"));
    logger->info(QStringLiteral("still the 6th"));
    // A clock set back never renames a file to a day it does not hold.
    now = QDateTime(QDate(2026, 3, 5), QTime(23, 0));
    logger->info(QStringLiteral("clock set back"));
    // The file in use still belongs to 6 March, so it is rolled under that date, although 27 days
    // have passed.
    now = QDateTime(QDate(2026, 4, 2), QTime(8, 0));
    logger->info(QStringLiteral("weeks later"));

    QCOMPARE(messagesOf(fileName + QStringLiteral(".2026-03-05")), QStringList{QStringLiteral("on the 5th")});
    QCOMPARE(messagesOf(fileName + QStringLiteral(".2026-03-06")),
             QStringList({"on the 6th", "still the 6th", "clock set back"}));
    QCOMPARE(messagesOf(fileName), QStringList{QStringLiteral("weeks later")});
    // Two rolled files and the current one: the days without messages leave no files behind.
    QCOMPARE(QDir(m_home->path()).entryList(QDir::Files).size(), 3);
}

void tst_FileAppender::rollIntoExistingDayFile()
{
    const QString fileName = m_home->filePath(QStringLiteral("log_05.txt"));
    const QString rolledName = fileName + QStringLiteral(".2026-03-05");
    {
        // The block closes the file, and so writes out its line, before the appender comes to roll
        // into the same name.
        QFile rolled(rolledName);
        QVERIFY(rolled.open(QIODevice::WriteOnly));
        rolled.write("kept line\n");
    }
    QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
    auto appender = QSharedPointer<DailyRollingFileAppender>::create(ttcc(), fileName, kRollPattern);
    appender->setClock([&now] { return now; });
    appender->activateOptions();
    Logger *logger = freshLogger(QStringLiteral("RollLogger"));
    logger->addAppender(appender);

    logger->info(QStringLiteral("noon"));
    now = now.addDays(1);
    logger->info(QStringLiteral("next day"));

    const QStringList rolledLines = readLines(rolledName);
    // The rolled text is added after the line already there and does not replace it. That first
    // line was written without a layout, so it is compared whole and not through messageOf().
    QCOMPARE(rolledLines.size(), 2);
    QCOMPARE(rolledLines.at(0), QStringLiteral("kept line"));
    QCOMPARE(messageOf(rolledLines.at(1)), QStringLiteral("noon"));
    QCOMPARE(messagesOf(fileName), QStringList{QStringLiteral("next day")});
}

void tst_FileAppender::eventsBeforeActivationAreDropped()
{
    const QString fileName = m_home->filePath(QStringLiteral("log_05.txt"));
    auto appender = QSharedPointer<DailyRollingFileAppender>::create(ttcc(), fileName, kRollPattern);
    Logger *logger = freshLogger(QStringLiteral("LateLogger"));
    // An appender can be added before it is activated. Its events are then lost, not kept for
    // later: after activation the file holds only the second message.
    logger->addAppender(appender);

    logger->info(QStringLiteral("too early"));
    QVERIFY(!QFile::exists(fileName));
    appender->activateOptions();
    logger->info(QStringLiteral("in time"));
    QCOMPARE(messagesOf(fileName), QStringList{QStringLiteral("in time")});
}

void tst_FileAppender::unopenableFileLeavesLoggerWithoutOutput()
{
    const QString fileName = m_home->filePath(QStringLiteral("missing/folder/log_05.txt"));
    auto file = QSharedPointer<DailyRollingFileAppender>::create(ttcc(), fileName, kRollPattern);
    file->activateOptions();
    auto memory = QSharedPointer<MemoryAppender>::create();
    Logger *logger = freshLogger(QStringLiteral("SilentLogger"));
    logger->addAppender(file);
    // Added after the file appender, so the message has to get past the one that could not open
    // its file.
    logger->addAppender(memory);

    logger->info(QStringLiteral("goes to memory only"));
    QVERIFY(!QFile::exists(fileName));
    // The memory appender has been given no layout, and its lines are the bare messages.
    QCOMPARE(memory->lines(), QStringList{QStringLiteral("goes to memory only")});
}

void tst_FileAppender::concurrentWritesKeepLinesWhole()
{
    const QString fileName = m_home->filePath(QStringLiteral("log_05.txt"));
    auto appender = QSharedPointer<DailyRollingFileAppender>::create(ttcc(), fileName, kRollPattern);
    appender->activateOptions();
    // All threads share this one logger and its one appender, so their lines compete for the same
    // file.
    Logger *device = freshLogger(QStringLiteral("DeviceCore"));
    device->addAppender(appender);

    const int threadCount = 4;
    const int perThread = 300;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The thread number is copied, because the loop changes it while the threads run. The
        // constant perThread needs no capture.
        threads.emplace_back(QThread::create([device, t] {
            for (int i = 0; i < perThread; ++i)
                device->info(QStringLiteral("Scanner: port ttyUSB%1 pass %2").arg(t).arg(i));
        }));
        threads.back()->start();
    }
    // The file is read only after every thread has ended, otherwise the count could be taken too
    // early.
    for (auto &thread : threads)
        QVERIFY(thread->wait(TestSupport::untilTheTestTimesOut));

    const QStringList lines = readLines(fileName);
    // 4 threads with 300 messages each make 1200 lines. The count shows lost or split lines, and
    // the pattern below shows mixed ones; the order between threads is left open.
    QCOMPARE(lines.size(), threadCount * perThread);
    // The port is matched as a single digit, which holds for up to ten threads.
    const QRegularExpression shape(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[0x[0-9a-f]+\\] INFO DeviceCore - "
        "Scanner: port ttyUSB\\d pass \\d+$"));
    for (const QString &line : lines)
        QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
}

QTEST_GUILESS_MAIN(tst_FileAppender)
#include "tst_fileappender.moc"
