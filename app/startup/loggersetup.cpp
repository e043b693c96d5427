/*
 * Gives each named logger a file appender of its own: the folder is made, the appender opens its
 * file, the file goes to shareFile(), and the logger gets the appender and the INFO level. Paths
 * are fixed from the start date, so a run that passes the end of a month stays in the folder it
 * began in.
 */
#include "loggersetup.h"

#include <common/clock.h>
#include <common/utillity.h>
#include <logging/dailyrollingfileappender.h>
#include <logging/fileappender.h>
#include <logging/logclock.h>
#include <logging/logger.h>
#include <logging/ttcclayout.h>

#include <QLocale>

namespace {

QSharedPointer<Log4Qt::Layout> layout()
{
    return QSharedPointer<Log4Qt::TTCCLayout>::create(Log4Qt::TTCCLayout::ISO8601);
}

} // namespace

void LoggerSetup::setupLoggers(const QString& writablePath, const QDate& startDate)
{
    // A line's time and its file's day are the program's.
    Log4Qt::setClock(&Clock::now);
    // The path is joined without a separator and must end in one: "/data/" gives "/data/logs",
    // while "/data" would give "/datalogs".
    const QString logs = writablePath + QStringLiteral("logs");
    const QString month = monthFolder(writablePath, startDate);
    Utillity::createDir(logs);
    Utillity::createDir(month);
    setupDailyLogger(month + QStringLiteral("/gate"), QStringLiteral("GateLogger"), startDate);
    setupDailyLogger(month + QStringLiteral("/sql"), QStringLiteral("SqlLogger"), startDate);
    setupDailyLogger(month + QStringLiteral("/device"), QStringLiteral("DeviceCore"), startDate);
    setupDailyLogger(month, QStringLiteral("DefaultLogger"), startDate);
}

void LoggerSetup::setupDailyLogger(const QString& folder, const QString& loggerName, const QDate& startDate)
{
    Utillity::createDir(folder);
    const QString file = dayFileName(folder, startDate);
    auto appender = QSharedPointer<Log4Qt::DailyRollingFileAppender>::create(layout(), file,
                                                                             QStringLiteral("'.'yyyy-MM-dd"));
    appender->activateOptions();
    Utillity::shareFile(file);
    Log4Qt::Logger* logger = Log4Qt::Logger::logger(loggerName);
    logger->addAppender(appender);
    logger->setLevel(Log4Qt::Level::INFO_INT);
}

// Runs apart from setupLoggers(), inside the start-up's database job, and so makes the "logs"
// folder itself rather than rely on the order of the two.
void LoggerSetup::setupDatabaseUpdaterLogger(const QString& writablePath)
{
    Utillity::createDir(writablePath + QStringLiteral("logs"));
    const QString file = writablePath + QStringLiteral("logs/databaseupdater.log");
    auto appender = QSharedPointer<Log4Qt::FileAppender>::create(layout(), file, false);
    appender->activateOptions();
    Utillity::shareFile(file);
    Log4Qt::Logger* logger = Log4Qt::Logger::logger(QStringLiteral("DatabaseUpdater"));
    logger->addAppender(appender);
    logger->setLevel(Log4Qt::Level::INFO_INT);
}

QString LoggerSetup::monthFolder(const QString& writablePath, const QDate& startDate)
{
    return writablePath + QStringLiteral("logs/") + QLocale::c().toString(startDate, QStringLiteral("yyyy_MM"));
}

// Only the day goes into the name, since the month is in the folder: a start on the 7th gives
// "/log_07.txt".
QString LoggerSetup::dayFileName(const QString& folder, const QDate& startDate)
{
    return folder + QStringLiteral("/log_") + QLocale::c().toString(startDate, QStringLiteral("dd"))
        + QStringLiteral(".txt");
}
