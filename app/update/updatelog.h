#pragma once

#include <QString>

// The start-up steps write to "DefaultLogger" and once more, unchanged, to
// the debug output. Call with Q_FUNC_INFO.
namespace UpdateLog {

void info(const char* signature, const QString& text = QString());
void warn(const char* signature, const QString& text = QString());
void error(const char* signature, const QString& text = QString());

} // namespace UpdateLog
