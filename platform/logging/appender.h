#pragma once

#include <logging/logging_global.h>

#include <QMutex>
#include <QSharedPointer>
#include <QString>

namespace Log4Qt {

class Layout;
class LoggingEvent;

// Destination of a logger's events. Every call is serialised per appender, so
// one appender may be fed from several threads and shared by several loggers.
class LOGGING_EXPORT Appender
{
public:
    explicit Appender(const QSharedPointer<Layout> &layout = QSharedPointer<Layout>());
    virtual ~Appender();

    Appender(const Appender &) = delete;
    Appender &operator=(const Appender &) = delete;

    QSharedPointer<Layout> layout() const;
    void setLayout(const QSharedPointer<Layout> &layout);

    // Makes the settings take effect (a file appender opens its file here and
    // drops the events sent before).
    void activateOptions();

    void doAppend(const LoggingEvent &event);

protected:
    // Both run with the appender's lock held.
    virtual void activate();
    virtual void append(const LoggingEvent &event) = 0;

    // The event through the layout; the bare message when there is no layout.
    QString format(const LoggingEvent &event) const;
    bool hasLayout() const { return !m_layout.isNull(); }

    QMutex &mutex() const { return m_mutex; }

private:
    mutable QMutex m_mutex;
    QSharedPointer<Layout> m_layout;
};

} // namespace Log4Qt
