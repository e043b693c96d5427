#pragma once

#include <logging/logging_global.h>

#include <QDateTime>

namespace Log4Qt {

// Where the logs read the time: an event's stamp and a daily file's day. The
// system's clock until the program gives its own; read from any thread.
LOGGING_EXPORT QDateTime now();
LOGGING_EXPORT void setClock(QDateTime (*clock)());

} // namespace Log4Qt
