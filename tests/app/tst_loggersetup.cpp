/*
 * Checks the log files that LoggerSetup creates on disk and the start and close texts built by
 * LogBanner. The file cases set the loggers up in a temporary folder, write through them by name
 * and read the files back at once, so a line has to be on disk when the logging call returns.
 * Log4Qt keeps its loggers for the whole process, and cleanup() therefore detaches their appenders
 * between cases. The banner cases touch no logger and compare plain text.
 */
#include "startup/logbanner.h"
#include "startup/loggersetup.h"

#include <common/clock.h>
#include <logging/logger.h>
#include <support/testclock/testclock.h>

#include <QtTest>

class TestLoggerSetup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void dayFilesPerMonthFolder();
    void secondStartTheSameDayAppends();
    void onlyInfoAndAbove();
    // A line's time and its file's day are the program's clock's.
    void daysFollowTheProgramsClock();
    void startBanner();
    void closeBanner();

private:
    // A file that cannot be opened reads as empty text, so a check that something is absent is
    // paired with one that something else is present.
    static QString read(const QString& path);
    static void writeEverywhere(const QString& text);
};

namespace {

// The loggers covered by setupLoggers(), which get a file per day. DatabaseUpdater is left out
// because it has its own setup call and one file outside the month folders.
const QStringList dailyLoggers = {QStringLiteral("GateLogger"), QStringLiteral("SqlLogger"),
                                  QStringLiteral("DeviceCore"), QStringLiteral("DefaultLogger")};

} // namespace

// Also called by hand in the middle of secondStartTheSameDayAppends() to end the first run.
void TestLoggerSetup::cleanup()
{
    // Each case is a program start of its own.
    for (const QString& name : dailyLoggers)
        Log4Qt::Logger::logger(name)->removeAllAppenders();
    Log4Qt::Logger::logger(QStringLiteral("DatabaseUpdater"))->removeAllAppenders();
}

QString TestLoggerSetup::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestLoggerSetup::writeEverywhere(const QString& text)
{
    // The logger's own name goes into the text, for example "GateLogger first", so a line that
    // lands in another logger's file can be recognised.
    for (const QString& name : dailyLoggers)
        Log4Qt::Logger::logger(name)->info(name + QLatin1Char(' ') + text);
    Log4Qt::Logger::logger(QStringLiteral("DatabaseUpdater"))->info(QStringLiteral("updater ") + text);
}

void TestLoggerSetup::dayFilesPerMonthFolder()
{
    QTemporaryDir home;
    const QString writable = home.path() + QLatin1Char('/');
    // The date gives both parts of the path: 5 March 2026 becomes the folder 2026_03 and the file
    // log_05.txt, with the day padded to two digits.
    LoggerSetup::setupLoggers(writable, QDate(2026, 3, 5));
    LoggerSetup::setupDatabaseUpdaterLogger(writable);
    writeEverywhere(QStringLiteral("first"));

    const QDir root(writable);
    const QStringList expected = {
        QStringLiteral("logs/2026_03/log_05.txt"), QStringLiteral("logs/2026_03/gate/log_05.txt"),
        QStringLiteral("logs/2026_03/sql/log_05.txt"), QStringLiteral("logs/2026_03/device/log_05.txt"),
        QStringLiteral("logs/databaseupdater.log")};
    for (const QString& file : expected)
        QVERIFY2(QFileInfo(root.filePath(file)).isFile(), qPrintable(file));

    // Each logger writes its own file, in the TTCC shape with an ISO date.
    const QString gate = read(root.filePath(QStringLiteral("logs/2026_03/gate/log_05.txt")));
    QVERIFY(gate.contains(QStringLiteral("INFO GateLogger - GateLogger first")));
    // The SQL logger wrote the same text, so its name here would mean that the two loggers share a
    // file.
    QVERIFY(!gate.contains(QStringLiteral("SqlLogger")));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")).match(gate).hasMatch());
    QVERIFY(read(root.filePath(QStringLiteral("logs/2026_03/log_05.txt")))
                .contains(QStringLiteral("DefaultLogger first")));
}

void TestLoggerSetup::secondStartTheSameDayAppends()
{
    QTemporaryDir home;
    const QString writable = home.path() + QLatin1Char('/');
    const QDate day(2026, 3, 5);
    LoggerSetup::setupLoggers(writable, day);
    LoggerSetup::setupDatabaseUpdaterLogger(writable);
    writeEverywhere(QStringLiteral("run one"));
    // Without this the loggers would keep the first run's appenders beside the new ones, and "run
    // two" would also go through the old ones.
    cleanup();

    LoggerSetup::setupLoggers(writable, day);
    LoggerSetup::setupDatabaseUpdaterLogger(writable);
    writeEverywhere(QStringLiteral("run two"));

    for (const QString& file : {QStringLiteral("logs/2026_03/log_05.txt"), QStringLiteral("logs/2026_03/sql/log_05.txt")}) {
        const QString text = read(writable + file);
        QVERIFY2(text.contains(QStringLiteral("run one")) && text.contains(QStringLiteral("run two")), qPrintable(file));
    }
    // Unlike the day files, the updater's log starts anew with each setup, so the first run's line
    // has to be gone.
    const QString updater = read(writable + QStringLiteral("logs/databaseupdater.log"));
    QVERIFY(!updater.contains(QStringLiteral("run one")));
    QVERIFY(updater.contains(QStringLiteral("run two")));
}

void TestLoggerSetup::onlyInfoAndAbove()
{
    QTemporaryDir home;
    const QString writable = home.path() + QLatin1Char('/');
    LoggerSetup::setupLoggers(writable, QDate(2026, 3, 5));
    Log4Qt::Logger* logger = Log4Qt::Logger::logger(QStringLiteral("DeviceCore"));
    QCOMPARE(logger->level().toInt(), 128);
    // Sent through the same logger as the error below, so its absence comes from the level and not
    // from a missing appender.
    logger->debug(QStringLiteral("PluginsManager: I'am Created"));
    logger->error(QStringLiteral("device failed"));
    const QString text = read(writable + QStringLiteral("logs/2026_03/device/log_05.txt"));
    QVERIFY(!text.contains(QStringLiteral("I'am Created")));
    QVERIFY(text.contains(QStringLiteral("ERROR DeviceCore - device failed")));
}

void TestLoggerSetup::daysFollowTheProgramsClock()
{
    QTemporaryDir home;
    const QString writable = home.path() + QLatin1Char('/');
    TestClock::set(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59)));
    // The guard gives the clock back even when a failed check returns early, so the later cases do
    // not run on a frozen time.
    const auto release = qScopeGuard([] { TestClock::release(); });
    // Clock::today() gives 5 March only because the test clock was set first.
    LoggerSetup::setupLoggers(writable, Clock::today());
    Log4Qt::Logger* logger = Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"));
    logger->info(QStringLiteral("before midnight"));
    // Two seconds later on the test clock, but on the next day. The next logging call is what
    // makes the file roll over.
    TestClock::set(QDateTime(QDate(2026, 3, 6), QTime(0, 0, 1)));
    logger->info(QStringLiteral("after midnight"));

    // On rollover the finished day moves to a name with its date appended, and new lines go on
    // under the old base name. Lines of 6 March are thus found in log_05.txt, the name fixed at
    // setup.
    const QString day = read(writable + QStringLiteral("logs/2026_03/log_05.txt.2026-03-05"));
    QVERIFY2(day.startsWith(QStringLiteral("2026-03-05 23:59:59.000 ")), qPrintable(day));
    QVERIFY(day.contains(QStringLiteral("before midnight")));
    QVERIFY(!day.contains(QStringLiteral("after midnight")));
    const QString next = read(writable + QStringLiteral("logs/2026_03/log_05.txt"));
    QVERIFY2(next.startsWith(QStringLiteral("2026-03-06 00:00:01.000 ")), qPrintable(next));
    QVERIFY(next.contains(QStringLiteral("after midnight")));
}

void TestLoggerSetup::startBanner()
{
    const QString text = LogBanner::startText(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)), QStringLiteral("3.6.3"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The text lines have the same width as the stars: 6 stars, 10 spaces, 36 characters of text,
    // 6 spaces and 6 stars make 64.
    const QString stars(64, QLatin1Char('*'));
    QCOMPARE(lines, (QStringList {stars, stars,
                                  QStringLiteral("******          Program started at 05.03.26 09:07:03      ******"),
                                  QStringLiteral("******          Version:      3.6.3                       ******"),
                                  stars, stars}));
    // Spells out the gap that is hard to count above: one space after the colon and five more make
    // six.
    QVERIFY(text.contains(QStringLiteral("Version: ") + QString(5, QLatin1Char(' ')) + QStringLiteral("3.6.3")));
}

void TestLoggerSetup::closeBanner()
{
    // split() would give an extra empty entry for a line break at the end, so comparing the whole
    // list also proves that the text has none.
    const QStringList lines = LogBanner::closeText(QDateTime(QDate(2026, 3, 5), QTime(18, 0, 59))).split(QLatin1Char('\n'));
    // Narrower than the start banner: 6 stars, 4 spaces, 35 characters, 4 spaces and 6 stars make
    // 55.
    const QString stars(55, QLatin1Char('*'));
    QCOMPARE(lines, (QStringList {stars, stars, QStringLiteral("******    PROGRAM CLOSED at 05.03.26 18:00:59    ******"),
                                  stars, stars}));
}

// The guiless main creates a QCoreApplication, which is enough because no case here makes a
// widget.
QTEST_GUILESS_MAIN(TestLoggerSetup)
#include "tst_loggersetup.moc"
