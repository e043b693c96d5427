#pragma once

#include <QDateTime>

// The program's clock (Clock) stopped at a moment the test sets, and the
// databases' clock (SQLite's "now") with it: the moments a test compares are
// the ones it set, never the time at which a line of the test happened to
// run. Whole seconds, as SQLite's date functions give them.
namespace TestClock {

// Makes SQLite's "now" the program's clock, in every database connection
// opened afterwards in this process: call before the first one. Until set()
// both follow the system's clock.
bool install();
void set(const QDateTime &now);
QDateTime now();
// Both follow the system's clock again.
void release();

} // namespace TestClock
