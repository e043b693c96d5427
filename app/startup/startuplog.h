#pragma once

#include <QString>

// The program's own messages: to "DefaultLogger" in the shape of
// Log4Qt::logMessage, and the same text once more to the debug output.
// Call with Q_FUNC_INFO as the signature.
namespace StartupLog {

void info(const char* signature, const QString& text = QString());
void error(const char* signature, const QString& text = QString());

} // namespace StartupLog
