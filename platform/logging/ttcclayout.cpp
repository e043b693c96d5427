/*
 * Renders a logging event as one line of text: the date format held by the layout picks the time
 * stamp, then thread, level, logger name and message follow in a fixed order, closed by a line
 * feed.
 */
#include "ttcclayout.h"

#include "loggingevent.h"

#include <QLocale>

namespace Log4Qt {

TTCCLayout::TTCCLayout(DateFormat dateFormat)
    : m_dateFormat(dateFormat)
{
}

QString TTCCLayout::format(const LoggingEvent &event) const
{
    QString line;
    // The C locale keeps month names English whatever the operator's language.
    const QLocale c = QLocale::c();
    switch (m_dateFormat) {
    // Leaves the line empty, so the text begins with the bracket before the thread name.
    case NONE:
        break;
    case ISO8601:
        line = c.toString(event.timeStamp(), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char(' ');
        break;
    case ABSOLUTE:
        line = c.toString(event.timeStamp(), QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(' ');
        break;
    case DATE:
        line = c.toString(event.timeStamp(), QStringLiteral("dd MMM yyyy hh:mm:ss.zzz")) + QLatin1Char(' ');
        break;
    }
    line += QLatin1Char('[') + event.threadName() + QStringLiteral("] ")
            + event.level().toString() + QLatin1Char(' ')
            + event.loggerName() + QStringLiteral(" - ")
            + event.message() + QLatin1Char('\n');
    return line;
}

} // namespace Log4Qt
