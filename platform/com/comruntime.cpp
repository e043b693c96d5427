/*
 * Provides the COM set-up calls, which do nothing, and a sleep that a process-wide hook can
 * replace.
 */
#include "comruntime.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace Com {

namespace {

QMutex hookMutex;
SleepHook currentHook;

} // namespace

long CoInitialize(void*)
{
    return 0;
}

void CoUninitialize()
{
}

void sleep(int msecs)
{
    // The hook is copied under the lock and run outside it, so other threads are not held up and
    // the hook may call setSleepHook() itself.
    SleepHook hook;
    {
        QMutexLocker lock(&hookMutex);
        hook = currentHook;
    }
    if (hook)
        hook(msecs);
    else if (msecs > 0)
        QThread::msleep(static_cast<unsigned long>(msecs));
}

SleepHook setSleepHook(SleepHook hook)
{
    QMutexLocker lock(&hookMutex);
    SleepHook previous = std::move(currentHook);
    currentHook = std::move(hook);
    return previous;
}

} // namespace Com
