#pragma once

#include <QString>

// The worker's messages: "[signature]\ntext" to the logger "SqlLogger" and,
// unchanged, to Qt's debug output. Call with Q_FUNC_INFO.
namespace SqlLog {

void info(const char *signature, const QString &text);
void error(const char *signature, const QString &text);

} // namespace SqlLog
