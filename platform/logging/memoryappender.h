#pragma once

#include <logging/appender.h>
#include <logging/loggingevent.h>
#include <logging/logging_global.h>

#include <QList>
#include <QStringList>

namespace Log4Qt {

// Keeps every event it receives, so that tests can read the exact lines a
// logger wrote. Without a layout a line is the message text as written.
class LOGGING_EXPORT MemoryAppender : public Appender
{
public:
    explicit MemoryAppender(const QSharedPointer<Layout> &layout = QSharedPointer<Layout>());

    QStringList lines() const;
    QList<LoggingEvent> events() const;
    // The messages written at exactly that level.
    QStringList messages(Level level) const;
    void clear();

protected:
    void append(const LoggingEvent &event) override;

private:
    QStringList m_lines;
    QList<LoggingEvent> m_events;
};

} // namespace Log4Qt
