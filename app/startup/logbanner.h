#pragma once

#include <QDateTime>
#include <QString>

// The lines that open and close a run in the program's log.
class LogBanner
{
public:
    // Six lines: the start time and the program version between two rows of
    // asterisks at each side.
    static QString startText(const QDateTime& now, const QString& version);
    // Five lines: the closing time between two rows of asterisks at each side.
    static QString closeText(const QDateTime& now);
};
