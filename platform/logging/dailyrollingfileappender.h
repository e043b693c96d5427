#pragma once

#include <logging/fileappender.h>
#include <logging/logging_global.h>

#include <QDate>
#include <QDateTime>

#include <functional>

namespace Log4Qt {

// A file appender that starts a new file every day. The file keeps its name;
// the finished day's file is renamed to that name followed by the day
// formatted with the date pattern ("'.'yyyy-MM-dd" gives "log_05.txt.2026-03-05").
// The file is always opened for appending.
class LOGGING_EXPORT DailyRollingFileAppender : public FileAppender
{
public:
    using Clock = std::function<QDateTime()>;

    DailyRollingFileAppender(const QSharedPointer<Layout> &layout, const QString &fileName,
                             const QString &datePattern);

    QString datePattern() const { return m_datePattern; }

    // Where "now" comes from; the logs' clock (logclock.h) unless a test sets another.
    void setClock(const Clock &clock);

protected:
    void activate() override;
    void append(const LoggingEvent &event) override;

private:
    void rollOver();

    const QString m_datePattern;
    Clock m_clock;
    QDate m_day; // the day whose lines the open file holds
};

} // namespace Log4Qt
