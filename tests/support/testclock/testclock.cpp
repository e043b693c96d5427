/*
 * Puts SQLite's "now" on the program's clock by registering, as the default, a copy of the system
 * VFS whose two time callbacks ask Clock. A connection takes its VFS when it is opened, hence
 * install() comes first; set() and release() then only change what Clock answers.
 */
#include "testclock.h"

#include <common/clock.h>

#include <sqlite3.h>

#include <atomic>

namespace {

// Milliseconds from the start of the Julian day count to the Unix epoch.
const sqlite3_int64 julianEpochMs = 210866760000000LL;

sqlite3_vfs clockVfs;
std::atomic<qint64> stoppedAtMs{0};
std::atomic<bool> stopped{false};

sqlite3_int64 julianNowMs()
{
    return julianEpochMs + Clock::now().toMSecsSinceEpoch();
}

int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    *now = julianNowMs();
    return SQLITE_OK;
}

int currentTime(sqlite3_vfs *, double *now)
{
    *now = double(julianNowMs()) / 86400000.0;
    return SQLITE_OK;
}

} // namespace

namespace TestClock {

bool install()
{
    if (clockVfs.zName)
        return true;
    sqlite3_vfs *system = sqlite3_vfs_find(nullptr);
    // The 64-bit time callback exists only from VFS version 2 on.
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
    stoppedAtMs = now.toMSecsSinceEpoch() / 1000 * 1000;
    // Only the first set() installs the source; later ones just move stoppedAtMs.
    if (!stopped.exchange(true))
        Clock::setSource([] { return QDateTime::fromMSecsSinceEpoch(stoppedAtMs.load()); });
}

QDateTime now()
{
    return Clock::now();
}

void release()
{
    stopped = false;
    Clock::setSource({});
}

} // namespace TestClock
