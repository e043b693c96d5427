#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second copy of the program from running on the same writable
// folder: a lock file there, held while this copy runs. A lock left by a copy
// that crashed or was killed is taken over (its process is gone), so a crash
// never blocks the next start. Copies on other writable folders do not meet.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString& writablePath);

    // True when this copy holds the lock now; false while another copy runs.
    bool tryAcquire();
    QString lockFileName() const;

private:
    QString m_fileName;
    QLockFile m_lock;
};
