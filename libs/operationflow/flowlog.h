#pragma once

#include <QString>

// The framework writes every message to "DefaultLogger" and once more,
// unchanged, to Qt's debug output. Call with Q_FUNC_INFO.
namespace FlowLog {

void info(const char* signature, const QString& text = QString());
void error(const char* signature, const QString& text = QString());

} // namespace FlowLog
