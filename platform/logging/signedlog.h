#pragma once

#include <logging/level.h>
#include <logging/logging_global.h>

#include <QString>

namespace Log4Qt {

// A module's own messages: each in the shape of logMessage to one named
// logger and, the same, once more to Qt's debug output; personal data masked
// once for both (PersonalData). Call with Q_FUNC_INFO as the signature. The
// logger is looked up on every write, so an object may be a constant made
// before logging is set up.
class LOGGING_EXPORT SignedLog
{
public:
    explicit SignedLog(const QString &loggerName);

    void info(const char *signature, const QString &text = QString()) const;
    void warn(const char *signature, const QString &text = QString()) const;
    void error(const char *signature, const QString &text = QString()) const;

private:
    void write(Level level, const char *signature, const QString &text) const;

    const QString m_loggerName;
};

} // namespace Log4Qt
