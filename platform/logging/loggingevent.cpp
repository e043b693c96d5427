/*
 * Builds an event from the logger's arguments and stamps it in the constructor, on the calling
 * thread, so time and thread name are those of the call.
 */
#include "loggingevent.h"

#include "logclock.h"

#include <QCoreApplication>
#include <QThread>

namespace Log4Qt {

namespace {

QString currentThreadName()
{
    QThread *thread = QThread::currentThread();
    if (!thread->objectName().isEmpty())
        return thread->objectName();
    const QCoreApplication *application = QCoreApplication::instance();
    // The object name is tried first, so "main" stands only for an unnamed application thread.
    if (application && application->thread() == thread)
        return QStringLiteral("main");
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
}

} // namespace

LoggingEvent::LoggingEvent(const QString &loggerName, Level level, const QString &message)
    : m_loggerName(loggerName)
    , m_level(level)
    , m_message(message)
    , m_timeStamp(now())
    , m_threadName(currentThreadName())
{
}

} // namespace Log4Qt
