#pragma once

#include <logging/level.h>
#include <logging/logging_global.h>

#include <QDateTime>
#include <QString>

namespace Log4Qt {

// One message as it leaves a logger: what, how severe, from which logger and
// thread, and when.
class LOGGING_EXPORT LoggingEvent
{
public:
    LoggingEvent() = default;
    // Stamps the event with the logs' time (logclock.h) and the calling thread's name.
    LoggingEvent(const QString &loggerName, Level level, const QString &message);

    QString loggerName() const { return m_loggerName; }
    Level level() const { return m_level; }
    QString message() const { return m_message; }
    QDateTime timeStamp() const { return m_timeStamp; }
    QString threadName() const { return m_threadName; }

    void setTimeStamp(const QDateTime &timeStamp) { m_timeStamp = timeStamp; }
    void setThreadName(const QString &threadName) { m_threadName = threadName; }

private:
    QString m_loggerName;
    Level m_level;
    QString m_message;
    QDateTime m_timeStamp;
    QString m_threadName;
};

} // namespace Log4Qt
