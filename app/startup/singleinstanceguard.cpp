#include "singleinstanceguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <sys/file.h>

SingleInstanceGuard::SingleInstanceGuard(const QString& writablePath)
    : m_file(writablePath + QStringLiteral("tellary.lock"))
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    // Removed while still held: a copy started from now on locks a new file,
    // never the name of this one about to go.
    if (m_file.isOpen())
        QFile::remove(m_file.fileName());
}

bool SingleInstanceGuard::tryAcquire()
{
    if (m_file.isOpen())
        return true;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    if (!m_file.open(QIODevice::ReadWrite))
        return false;
    if (::flock(m_file.handle(), LOCK_EX | LOCK_NB) != 0) {
        m_file.close();
        return false;
    }
    writeOwner();
    return true;
}

QString SingleInstanceGuard::lockFileName() const
{
    return m_file.fileName();
}

void SingleInstanceGuard::writeOwner()
{
    // Process id, program and machine, one per line. Not synced to disk: only
    // an earlier version reads it, to tell a lock left by a crash.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    m_file.resize(0);
    m_file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program.toUtf8() + '\n'
                 + QSysInfo::machineHostName().toUtf8() + '\n');
    m_file.flush();
}
