/*
 * Composes the start and closing banners as single strings with line feeds between the lines and
 * none at the end; writing them is left to the caller.
 */
#include "logbanner.h"

#include <QLocale>
#include <QStringList>

namespace {

QString timeText(const QDateTime& now)
{
    return QLocale::c().toString(now, QStringLiteral("dd.MM.yy hh:mm:ss"));
}

} // namespace

QString LogBanner::startText(const QDateTime& now, const QString& version)
{
    const QString stars(64, QLatin1Char('*'));
    // The version is padded on the left to 10 characters, so "1.2.3" gets five spaces; a longer
    // one pushes the right-hand stars out.
    return QStringList {
        stars,
        stars,
        QStringLiteral("******          Program started at %1      ******").arg(timeText(now), 17),
        QStringLiteral("******          Version: %1                       ******").arg(version, 10),
        stars,
        stars,
    }.join(QLatin1Char('\n'));
}

QString LogBanner::closeText(const QDateTime& now)
{
    const QString stars(55, QLatin1Char('*'));
    return QStringList {
        stars,
        stars,
        QStringLiteral("******    PROGRAM CLOSED at %1    ******").arg(timeText(now)),
        stars,
        stars,
    }.join(QLatin1Char('\n'));
}
