#pragma once

#include <QtGlobal>

// Marks the end of each phase of the way to the sign-in window on the
// logging category "tellary.startup", which is off unless turned on
// ("QT_LOGGING_RULES=tellary.startup.info=true"): one line per phase,
// "<phase> done at <µs>", the time read from the system's monotonic clock,
// so that whoever started the process can put the phases on its own clock.
// Costs one check of the category when off. Any thread may mark once the
// application object exists.
namespace StartupTrace {

// The monotonic clock now, in µs: to mark a phase that ended before the
// application object was made.
qint64 now();
void mark(const char* phase, qint64 doneAt = now());

} // namespace StartupTrace
