#pragma once

#include <logging/logging_global.h>

#include <QString>

namespace Log4Qt {

// The shape of the program's own log messages: the writer's signature in
// brackets, then the text on the next line, or the bracketed signature alone
// when there is no text. Call as logMessage(Q_FUNC_INFO, text).
LOGGING_EXPORT QString logMessage(const char *signature, const QString &text = QString());

} // namespace Log4Qt
