#include "clock.h"

#include <memory>
#include <utility>

namespace {

using Source = std::function<QDateTime()>;

// Read from every thread (each log line reads the clock), set by a test at
// any moment: swapped whole, never changed in place.
std::shared_ptr<const Source>& source()
{
    static std::shared_ptr<const Source> set;
    return set;
}

} // namespace

QDateTime Clock::now()
{
    const std::shared_ptr<const Source> set = std::atomic_load(&source());
    return set ? (*set)() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setSource(std::function<QDateTime()> clock)
{
    std::atomic_store(&source(), clock ? std::make_shared<const Source>(std::move(clock))
                                       : std::shared_ptr<const Source>());
}
