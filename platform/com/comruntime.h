#pragma once

#include <com/com_global.h>

#include <functional>

namespace Com {

// COM needs no set-up here; the bridges call these where a Windows build
// initialises its apartment. CoInitialize gives S_OK (0).
COM_EXPORT long CoInitialize(void* reserved = nullptr);
COM_EXPORT void CoUninitialize();

// Every blocking wait of a driver bridge (a register printing, a check
// closing) goes through sleep(), so that tests can shorten it. The wait
// blocks the calling thread and handles no events.
using SleepHook = std::function<void(int msecs)>;
COM_EXPORT void sleep(int msecs);
// Installs the hook that replaces the real wait and gives back the one it
// replaces; a null hook sleeps for real again.
COM_EXPORT SleepHook setSleepHook(SleepHook hook);

} // namespace Com
