#include "dailyrollingfileappender.h"

#include "logclock.h"

#include <QFile>
#include <QLocale>

namespace Log4Qt {

DailyRollingFileAppender::DailyRollingFileAppender(const QSharedPointer<Layout> &layout,
                                                   const QString &fileName,
                                                   const QString &datePattern)
    : FileAppender(layout, fileName, true)
    , m_datePattern(datePattern)
    , m_clock(&now)
{
}

void DailyRollingFileAppender::setClock(const Clock &clock)
{
    QMutexLocker locker(&mutex());
    m_clock = clock;
}

void DailyRollingFileAppender::activate()
{
    FileAppender::activate();
    m_day = m_clock().date();
}

void DailyRollingFileAppender::append(const LoggingEvent &event)
{
    if (!isFileOpen())
        return;
    // Only a later day rolls: a clock set back must not rename a file to a
    // day it does not hold.
    const QDate today = m_clock().date();
    if (today > m_day) {
        rollOver();
        m_day = today;
    }
    FileAppender::append(event);
}

void DailyRollingFileAppender::rollOver()
{
    closeFile();
    const QString rolledName = fileName() + QLocale::c().toString(m_day, m_datePattern);
    if (!QFile::rename(fileName(), rolledName)) {
        // The day's file exists already: add to it rather than lose either.
        QFile current(fileName());
        QFile rolled(rolledName);
        if (current.open(QIODevice::ReadOnly) && rolled.open(QIODevice::WriteOnly | QIODevice::Append)
            && rolled.write(current.readAll()) == current.size() && rolled.flush()) {
            current.close();
            current.remove();
        }
    }
    reopenForAppend();
}

} // namespace Log4Qt
