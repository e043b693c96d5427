/*
 * Turns steady-clock readings in microseconds into one log line per finished phase.
 */
#include "startuptrace.h"

#include <QLoggingCategory>

#include <chrono>

namespace {

Q_LOGGING_CATEGORY(startupTrace, "tellary.startup", QtWarningMsg)

} // namespace

qint64 StartupTrace::now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StartupTrace::mark(const char* phase, qint64 doneAt)
{
    // The arguments are formatted only when the category has its info level on.
    qCInfo(startupTrace, "%s done at %lld", phase, static_cast<long long>(doneAt));
}
