#pragma once

#include <logging/level.h>
#include <logging/memoryappender.h>

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A writable folder (TELLARY_HOME) with the four database files made by the
// database updater, and the lines the worker writes to "SqlLogger".
class DbFixture
{
public:
    DbFixture();
    ~DbFixture();

    DbFixture(const DbFixture &) = delete;
    DbFixture &operator=(const DbFixture &) = delete;

    // False with the updater's error text when the files could not be made.
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QString home() const { return m_home.path(); }
    QString databases() const;
    // The path of users.dat and the others by connection name.
    QString file(const QString &name) const;

    // Rows through the sqlite3 tool: one line per row, columns joined by '|'.
    QStringList rows(const QString &name, const QString &sql) const;
    QString value(const QString &name, const QString &sql) const;
    bool exec(const QString &name, const QString &sql) const;

    // "SqlLogger" messages at one level since the fixture was made or cleared.
    QStringList messages(Log4Qt::Level level) const;
    QStringList lines() const;
    void clearLog();

    // The message of the worker's convention: "[signature]\ntext".
    static QString message(const char *signature, const QString &text);

private:
    QTemporaryDir m_home;
    QString m_error;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};
