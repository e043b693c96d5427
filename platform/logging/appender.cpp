/*
 * Wraps an appender's work in its lock: the public calls take the mutex, then run the virtual
 * steps of the derived class.
 */
#include "appender.h"

#include "layout.h"
#include "loggingevent.h"

namespace Log4Qt {

Appender::Appender(const QSharedPointer<Layout> &layout)
    : m_layout(layout)
{
}

Appender::~Appender() = default;

QSharedPointer<Layout> Appender::layout() const
{
    QMutexLocker locker(&m_mutex);
    return m_layout;
}

void Appender::setLayout(const QSharedPointer<Layout> &layout)
{
    QMutexLocker locker(&m_mutex);
    m_layout = layout;
}

void Appender::activateOptions()
{
    QMutexLocker locker(&m_mutex);
    activate();
}

void Appender::doAppend(const LoggingEvent &event)
{
    QMutexLocker locker(&m_mutex);
    append(event);
}

void Appender::activate()
{
}

QString Appender::format(const LoggingEvent &event) const
{
    // Reads m_layout directly: the lock is already held during append(), and layout() would lock
    // the same non-recursive mutex again and hang.
    return m_layout ? m_layout->format(event) : event.message();
}

} // namespace Log4Qt
