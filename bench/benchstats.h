#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <vector>

// What the benchmarks share in reading their rounds and keeping their report clean.

// The middle of the values; of an even count, the upper one of the two.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A message handler that keeps debug copies of log lines out of the report.
inline void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}
