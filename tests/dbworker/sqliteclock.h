#pragma once

#include <QDateTime>

// SQLite's 'now' under the tests' control: once installed, every database
// connection opened afterwards in this process reads the time set here
// (whole seconds, as SQLite's date functions give them), so that time
// windows can be tested at their exact bounds. Install before the first
// connection is opened.
namespace SqliteClock {

bool install();
void set(const QDateTime &now);
QDateTime now();

} // namespace SqliteClock
