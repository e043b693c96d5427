#include "clock.h"

#include <utility>

namespace {

std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> set;
    return set;
}

} // namespace

QDateTime Clock::now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setSource(std::function<QDateTime()> clock)
{
    source() = std::move(clock);
}
