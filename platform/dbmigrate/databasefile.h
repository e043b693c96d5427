#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DatabaseTools {

class DatabaseDescription;
class DatabaseSchema;

// One SQLite database file while the updater works on it: created
// owner-only when missing, kept in WAL mode, its schema version read from
// and written to the file's user_version.
class DatabaseFile
{
public:
    explicit DatabaseFile(const QString &path);
    ~DatabaseFile();

    DatabaseFile(const DatabaseFile &) = delete;
    DatabaseFile &operator=(const DatabaseFile &) = delete;

    QString path() const { return m_path; }
    // Whether the file was there (and not empty) before open() ran.
    bool hadContent() const { return m_hadContent; }
    // Whether open() found a file there that is no database or fails the
    // integrity check; such a file is left exactly as it was.
    bool isDamaged() const { return m_damaged; }

    // Connects to the file, creating a missing one; nothing is written to
    // a file that was there.
    bool open(QString &error);
    void close();
    // Switches the file to WAL mode.
    bool useWriteAheadLog(QString &error);

    // The stored schema version; -1 with an error text when it cannot be read.
    int version(QString &error);
    // The file's tables, columns, indexes, views and triggers.
    bool readSchema(DatabaseSchema &schema, QString &error);
    // The digest of its statements (DatabaseSchema::digestOf).
    QByteArray schemaDigest(QString &error);
    // Runs the description's steps after version `from` and stores its
    // latest version, all in one transaction: a step that fails leaves the
    // file as it was, failedVersion the version it was to make.
    bool applySteps(const DatabaseDescription &description, int from, int &failedVersion, QString &error);
    // Moves everything from the write-ahead log into the file itself, so that
    // a copy of the file alone is complete.
    bool checkpoint(QString &error);

    // The schema version stored in the file at path, read without writing
    // anything there: no journal switched, no log moved into the file, no
    // companion file made. -1 with an error text when it cannot be read.
    static int storedVersion(const QString &path, QString &error);

    // Read and write for the owner only; nothing for the group or others.
    static bool restrictToOwner(const QString &path);
    // The file and its -wal and -shm companions, where they exist.
    static void restrictFilesToOwner(const QString &path);

private:
    bool exec(const QString &statement, QString &error);
    // Opens the connection; for a file that was there, only once it passed
    // SQLite's quick check.
    bool connect(QString &error);
    bool passesQuickCheck(QString &error);
    // storedVersion() of a file whose write-ahead log is still beside it.
    static int storedVersionThroughSqlite(const QString &path, QString &error);

    const QString m_path;
    const QString m_connectionName;
    bool m_hadContent = false;
    bool m_damaged = false;
};

} // namespace DatabaseTools
