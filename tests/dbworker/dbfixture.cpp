/*
 * Prepares a temporary home with fresh databases and captures the SQL log while the fixture lives.
 * Queries go through the sqlite3 tool instead of the worker's connection, so they see only what
 * has been committed to the files.
 */
#include "dbfixture.h"

#include <dbmigrate/databaseupdater.h>
#include <logging/logger.h>
#include <support/sqlitecli.h>

#include <QDir>

#include <sys/stat.h>

DbFixture::DbFixture()
    : m_log(new Log4Qt::MemoryAppender)
{
    // The usual umask would give new files rights for others.
    ::umask(022);
    // The variable belongs to the whole process and stays set after the fixture is gone; the
    // newest fixture decides its value.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    DatabaseTools::DatabaseUpdater updater;
    if (!updater.initialize(databases(), QStringLiteral(":/xml"), m_home.filePath(QStringLiteral("backup/databases"))))
        m_error = updater.lastTextError();
    // Attached after the updater has run, so its messages are not captured.
    Log4Qt::Logger::logger(QStringLiteral("SqlLogger"))->addAppender(m_log);
}

DbFixture::~DbFixture()
{
    // The logger outlives the fixture and would otherwise keep feeding this appender.
    Log4Qt::Logger::logger(QStringLiteral("SqlLogger"))->removeAppender(m_log);
}

QString DbFixture::databases() const
{
    return m_home.filePath(QStringLiteral("databases"));
}

QString DbFixture::file(const QString &name) const
{
    return QStringLiteral("%1/%2.dat").arg(databases(), name);
}

QStringList DbFixture::rows(const QString &name, const QString &sql) const
{
    return TestSupport::SqliteCli::run(file(name), sql);
}

QString DbFixture::value(const QString &name, const QString &sql) const
{
    return TestSupport::SqliteCli::value(file(name), sql);
}

bool DbFixture::exec(const QString &name, const QString &sql) const
{
    return TestSupport::SqliteCli::exec(file(name), sql);
}

QStringList DbFixture::messages(Log4Qt::Level level) const
{
    return m_log->messages(level);
}

QStringList DbFixture::lines() const
{
    return m_log->lines();
}

void DbFixture::clearLog()
{
    m_log->clear();
}

QString DbFixture::message(const char *signature, const QString &text)
{
    // Both values go in with one call, so a %2 inside the signature is not replaced.
    return QStringLiteral("[%1]\n%2").arg(QString::fromLatin1(signature), text);
}
