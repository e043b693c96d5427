#pragma once

#include <operationflow/operationflow_global.h>

#include <QString>

// The framework and the payment schemes write every message to
// "DefaultLogger" and once more, unchanged, to Qt's debug output. Call with
// Q_FUNC_INFO.
namespace FlowLog {

OPERATIONFLOW_EXPORT void info(const char* signature, const QString& text = QString());
OPERATIONFLOW_EXPORT void error(const char* signature, const QString& text = QString());

} // namespace FlowLog
