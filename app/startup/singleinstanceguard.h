#pragma once

#include <QFile>
#include <QString>

// Keeps a second copy of the program from running on the same writable
// folder: an exclusive lock on a file there, held while this copy runs. The
// system drops the lock when the process ends in any way, so a crashed or
// killed copy never blocks the next start. Copies on other writable folders
// do not meet. The file names its owner as Qt's lock files do, which earlier
// versions of the program read, and goes with the guard.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString& writablePath);
    ~SingleInstanceGuard();

    // True when this copy holds the lock now; false while another copy runs.
    bool tryAcquire();
    QString lockFileName() const;

private:
    void writeOwner();

    QFile m_file;
};
