#include "sqliteclock.h"

#include <sqlite3.h>

#include <atomic>

namespace {

// Milliseconds from the start of the Julian day count to the Unix epoch.
const sqlite3_int64 julianEpochMs = 210866760000000LL;

sqlite3_vfs clockVfs;
std::atomic<qint64> unixMs{0};

int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    *now = julianEpochMs + unixMs.load();
    return SQLITE_OK;
}

int currentTime(sqlite3_vfs *, double *now)
{
    *now = double(julianEpochMs + unixMs.load()) / 86400000.0;
    return SQLITE_OK;
}

} // namespace

namespace SqliteClock {

bool install()
{
    set(QDateTime::currentDateTime());
    if (clockVfs.zName)
        return true;
    sqlite3_vfs *system = sqlite3_vfs_find(nullptr);
    if (!system || system->iVersion < 2)
        return false;
    // The system's file access, with only the clock replaced.
    clockVfs = *system;
    clockVfs.zName = "tellary-test-clock";
    clockVfs.xCurrentTime = currentTime;
    clockVfs.xCurrentTimeInt64 = currentTimeInt64;
    return sqlite3_vfs_register(&clockVfs, 1) == SQLITE_OK;
}

void set(const QDateTime &now)
{
    unixMs = now.toMSecsSinceEpoch() / 1000 * 1000;
}

QDateTime now()
{
    return QDateTime::fromMSecsSinceEpoch(unixMs.load());
}

} // namespace SqliteClock
