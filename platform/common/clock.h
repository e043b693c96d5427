#pragma once

#include <common/common_global.h>

#include <QDate>
#include <QDateTime>

#include <functional>

// The program's clock: the date and time it dates its records by, compares
// them with and shows them against ("today"). It is the system's, as is the
// databases' own (SQLite's "now"); a test may give it another source before
// the code that reads it runs.
namespace Clock {

COMMON_EXPORT QDateTime now();
COMMON_EXPORT QDate today();

// Where now() comes from; an empty source is the system's clock again.
COMMON_EXPORT void setSource(std::function<QDateTime()> source);

} // namespace Clock
