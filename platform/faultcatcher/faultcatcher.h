#pragma once

#include <faultcatcher/faultcatcher_global.h>

#include <QString>

// Crash handling for the whole process. After init(), a crash by SIGSEGV,
// SIGABRT, SIGFPE, SIGBUS or SIGILL writes the signal and a backtrace of the
// crashing thread into a file of the dump folder, then lets the signal end
// the process as it would have without the handler.
class FAULTCATCHER_EXPORT FaultCatcher
{
public:
    static FaultCatcher* instance();

    FaultCatcher(const FaultCatcher&) = delete;
    FaultCatcher& operator=(const FaultCatcher&) = delete;

    // Makes the folder, names the dump file of this run
    // ("crash_<yyyyMMdd-hhmmss>_<pid>.txt") and installs the handlers; false
    // when the folder cannot be made (no handler is installed then).
    bool init(const QString& dumpFolder);
    // The file a crash of this run is written to; empty before init().
    QString dumpFile() const;

private:
    FaultCatcher() = default;

    QString m_dumpFile;
};
