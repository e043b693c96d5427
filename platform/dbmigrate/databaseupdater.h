#pragma once

#include <dbmigrate/dbmigrate_global.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace DatabaseTools {

class DatabaseDescription;
class DatabaseFile;

// A database file written by a newer release: its schema version is past
// the newest step this program knows.
struct NewerDatabase
{
    QString path;
    int version = 0;
    int knownVersion = 0;
};

// A database file that is there and could be read but was not brought to
// the program's schema: its schema is not the one of the version it says,
// or a step of its update failed. Nothing of it was changed (a failed step
// is taken back whole).
struct UnupdatedDatabase
{
    QString path;
    // The version the file says it is at.
    int version = 0;
    // The version this program works with.
    int knownVersion = 0;
    // Its tables are not those of its version: it lacks what that version
    // has, or has what only a later one makes.
    bool schemaNotOfItsVersion = false;
};

// Brings the program's database files to the schema that the program was
// built with. Every *.xml file of the description folder describes one
// database file "<name>.dat" as numbered migration steps; a missing file is
// created, an older one migrated step by step in one transaction, keeping
// its rows, after a copy of it went to the backup folder. Files are kept owner-only and in WAL mode.
// A file's version is checked against its schema before anything is
// written to it: by the digest of its statements, and table by table when
// that is not its version's.
// When any file was written by a newer release, none is touched: the
// databases belong to that release, and rows an older program writes would
// lose what it keeps. Messages go to the logger "DatabaseUpdater".
class DBMIGRATE_EXPORT DatabaseUpdater
{
public:
    DatabaseUpdater();

    // False when any database could not be brought up to date; the others
    // are still updated. The program's own descriptions are ":/xml".
    bool initialize(const QString &databasesDir, const QString &descriptionDir, const QString &backupDir);
    // What went wrong in the last initialize(), empty after a success.
    QString lastTextError() const;
    // The database files of the last initialize() that are there but cannot
    // be opened or fail SQLite's quick check. They are left exactly as they
    // were: nothing may be written to them before support has looked.
    QStringList damagedFiles() const;
    // The database files of the last initialize() that a newer release
    // wrote; nothing was written to any file then.
    QList<NewerDatabase> newerFiles() const;
    // The database files of the last initialize() that are there and
    // readable but were not brought up to date; each was left as it was.
    QList<UnupdatedDatabase> unupdatedFiles() const;

private:
    // Finds the files a newer release wrote, reading each without writing
    // anything; true when there is none.
    bool noNewerFiles(const QList<DatabaseDescription> &descriptions, const QString &databasesDir);
    void refuseNewer(const QString &path, int version, int knownVersion);
    bool updateDatabase(const DatabaseDescription &description, const QString &databasesDir,
                        const QString &backupDir);
    // Whether the file's schema is that of its version: its statements are
    // those the steps up to it make, or else it lacks nothing they make and
    // has nothing only later steps make.
    bool schemaIsOfItsVersion(const DatabaseDescription &description, DatabaseFile &file, int version);
    // Brings the file from version current to the description's latest at
    // once, after a copy of it went to the backup folder.
    bool migrate(const DatabaseDescription &description, DatabaseFile &file, int current, const QString &backupDir);
    void fail(const QString &error);

    QString m_lastError;
    QStringList m_damagedFiles;
    QList<NewerDatabase> m_newerFiles;
    QList<UnupdatedDatabase> m_unupdatedFiles;
};

} // namespace DatabaseTools
