#pragma once

#include <QString>

// The client's messages: "[signature]\ntext" to the logger "GateLogger" and,
// unchanged, to Qt's debug output. Call with Q_FUNC_INFO.
namespace GateLog {

void info(const char *signature, const QString &text);
void error(const char *signature, const QString &text);

} // namespace GateLog
