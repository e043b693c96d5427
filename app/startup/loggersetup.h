#pragma once

#include <QDate>
#include <QString>

// The program's log files under the writable folder W, named once from the
// date the program starts (M = "yyyy_MM", D = "dd"):
//   "GateLogger"      W + "logs/" + M + "/gate/log_" + D + ".txt"
//   "SqlLogger"       W + "logs/" + M + "/sql/log_" + D + ".txt"
//   "DeviceCore"      W + "logs/" + M + "/device/log_" + D + ".txt"
//   "DefaultLogger"   W + "logs/" + M + "/log_" + D + ".txt"
//   "DatabaseUpdater" W + "logs/databaseupdater.log", rewritten at every start
// Day files are appended to (a second start the same day continues them) and
// roll over at midnight. Every logger writes from INFO up. A folder or file
// that cannot be made leaves its logger silent; nothing is reported.
class LoggerSetup
{
public:
    // The four daily loggers.
    static void setupLoggers(const QString& writablePath, const QDate& startDate);
    // One daily logger writing to folder + "/log_" + D + ".txt".
    static void setupDailyLogger(const QString& folder, const QString& loggerName, const QDate& startDate);
    static void setupDatabaseUpdaterLogger(const QString& writablePath);

    static QString monthFolder(const QString& writablePath, const QDate& startDate);
    static QString dayFileName(const QString& folder, const QDate& startDate);
};
