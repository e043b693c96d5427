/*
 * Keeps each event in two lists, as a formatted line and as the event itself; append() adds to
 * both and clear() empties both. Readers get copies taken under mutex(), so a list once returned
 * does not change with later events.
 */
#include "memoryappender.h"

namespace Log4Qt {

MemoryAppender::MemoryAppender(const QSharedPointer<Layout> &layout)
    : Appender(layout)
{
}

QStringList MemoryAppender::lines() const
{
    QMutexLocker locker(&mutex());
    return m_lines;
}

QList<LoggingEvent> MemoryAppender::events() const
{
    QMutexLocker locker(&mutex());
    return m_events;
}

QStringList MemoryAppender::messages(Level level) const
{
    QMutexLocker locker(&mutex());
    QStringList result;
    for (const LoggingEvent &event : m_events) {
        if (event.level() == level)
            result << event.message();
    }
    return result;
}

void MemoryAppender::clear()
{
    QMutexLocker locker(&mutex());
    m_lines.clear();
    m_events.clear();
}

void MemoryAppender::append(const LoggingEvent &event)
{
    m_lines << format(event);
    m_events << event;
}

} // namespace Log4Qt
