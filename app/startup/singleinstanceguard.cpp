#include "singleinstanceguard.h"

#include <QDir>
#include <QFileInfo>

SingleInstanceGuard::SingleInstanceGuard(const QString& writablePath)
    : m_fileName(writablePath + QStringLiteral("tellary.lock"))
    , m_lock(m_fileName)
{
    // Only a dead owner makes a lock stale, never its age: a copy may run
    // for weeks.
    m_lock.setStaleLockTime(0);
}

bool SingleInstanceGuard::tryAcquire()
{
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    return m_lock.tryLock(0);
}

QString SingleInstanceGuard::lockFileName() const
{
    return m_fileName;
}
