/*
 * Keeps the clock in one atomic pointer shared by now() and setClock().
 */
#include "logclock.h"

#include <atomic>

namespace Log4Qt {

namespace {

std::atomic<QDateTime (*)()> clockRead{nullptr};

} // namespace

QDateTime now()
{
    // Loaded once: setClock() may swap the pointer between the test and the call.
    QDateTime (*const clock)() = clockRead.load();
    return clock ? clock() : QDateTime::currentDateTime();
}

void setClock(QDateTime (*clock)())
{
    clockRead = clock;
}

} // namespace Log4Qt
