#pragma once

#include <common/customervalues.h>
#include <logging/personaldata.h>

#include <QStringList>

namespace TestSupport {

// As the program starts again: what it remembered of the run before, typed,
// sent or answered, is gone, pushed out here by as many values as it keeps
// of each. What it holds (the client at the counter, a payment not final)
// is the test's to let go first.
inline void forgetTheRunBefore()
{
    const auto others = [](char first, int meeting) {
        QStringList values;
        for (int i = 0; i < 100; ++i)
            values << QStringLiteral("%1%2").arg(QLatin1Char(first)).arg(meeting * 100 + i, 10, 10, QLatin1Char('0'));
        return values;
    };
    for (int meeting = 0; meeting < 100; ++meeting)
        CustomerValues::remember(others('6', meeting));
    for (int answer = 0; answer < 300; ++answer)
        Log4Qt::PersonalData::rememberAnswer(others('9', answer));
}

} // namespace TestSupport
