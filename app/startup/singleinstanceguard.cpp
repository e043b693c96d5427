#include "singleinstanceguard.h"

#include <QDir>
#include <QFileInfo>

#include <sys/file.h>

SingleInstanceGuard::SingleInstanceGuard(const QString& writablePath)
    : m_file(writablePath + QStringLiteral("tellary.lock"))
{
}

bool SingleInstanceGuard::tryAcquire()
{
    if (m_file.isOpen())
        return true;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // The file only carries the lock: its content is never read or written.
    if (!m_file.open(QIODevice::ReadWrite))
        return false;
    if (::flock(m_file.handle(), LOCK_EX | LOCK_NB) == 0)
        return true;
    m_file.close();
    return false;
}

QString SingleInstanceGuard::lockFileName() const
{
    return m_file.fileName();
}
