/*
 * Opens one SQLite file through a named Qt connection, checks it, migrates it in a single
 * transaction and closes it again. open() registers the connection under m_connectionName, and the
 * later calls look it up by that name instead of holding a QSqlDatabase, so open() must have
 * succeeded before them. Failures to open, read or migrate come back with a text in error. The
 * static version readers need no object: they use the raw file header or a connection name of
 * their own.
 */
#include "databasefile.h"

#include "databasedescription.h"
#include "databaseschema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtEndian>

namespace DatabaseTools {

namespace {

const QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

// SQLite's file header: 100 bytes, starting with its format's name; the
// user_version a big-endian 32-bit number at byte 60.
const int headerSize = 100;
const int userVersionOffset = 60;

} // namespace

// Opens nothing yet. The connection name derives from the path, so two objects for the same path
// would share one name; keep to one at a time.
DatabaseFile::DatabaseFile(const QString &path)
    : m_path(path)
    , m_connectionName(QStringLiteral("DatabaseUpdater:%1").arg(path))
{
}

DatabaseFile::~DatabaseFile()
{
    close();
}

bool DatabaseFile::restrictToOwner(const QString &path)
{
    return QFile::setPermissions(path, ownerOnly);
}

void DatabaseFile::restrictFilesToOwner(const QString &path)
{
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFileInfo(file).isFile())
            restrictToOwner(file);
    }
}

int DatabaseFile::storedVersion(const QString &path, QString &error)
{
    // What the log holds counts: SQLite reads it, read only, and moves none
    // of it into the file.
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        return storedVersionThroughSqlite(path, error);
    // The file alone is complete: its header says the version, at no cost of
    // a connection.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open database file '%1': %2").arg(path, file.errorString());
        return -1;
    }
    const QByteArray header = file.read(headerSize);
    // The zero written in the literal counts, so all 16 bytes of the signature are compared. A
    // file shorter than 100 bytes, an empty one included, is refused before byte 60 is touched.
    if (header.size() < headerSize || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
        error = QStringLiteral("cannot read the schema version of '%1': file is not a database").arg(path);
        return -1;
    }
    // Bytes 60 to 63 holding 00 00 00 05 give version 5.
    return qFromBigEndian<qint32>(header.constData() + userVersionOffset);
}

int DatabaseFile::storedVersionThroughSqlite(const QString &path, QString &error)
{
    // A name apart from m_connectionName, so that this read cannot replace the connection of a
    // DatabaseFile open on the same path.
    const QString connectionName = QStringLiteral("DatabaseUpdater:read:%1").arg(path);
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
                version = query.value(0).toInt();
            else
                error = QStringLiteral("cannot read the schema version of '%1': %2").arg(path, query.lastError().text());
        } else {
            error = QStringLiteral("cannot open database file '%1': %2").arg(path, db.lastError().text());
        }
        db.close();
    }
    // db and query ended with the block above; removeDatabase() requires that no handle to the
    // connection is left.
    QSqlDatabase::removeDatabase(connectionName);
    return version;
}

bool DatabaseFile::open(QString &error)
{
    const QFileInfo info(m_path);
    // A file of zero bytes counts as new: SQLite takes it for an empty database, and connect()
    // skips the check for it.
    m_hadContent = info.exists() && info.size() > 0;
    m_damaged = false;

    // Refuses directories and the like, and also a dangling link, for which exists() is false but
    // isSymLink() true; without that test the creation below would write through the link.
    if ((info.exists() || info.isSymLink()) && !info.isFile()) {
        m_damaged = true;
        error = QStringLiteral("'%1' is not a database file").arg(m_path);
        return false;
    }
    // SQLite would create a missing file with the process umask; create it
    // first so that it never exists with rights for others. SQLite gives the
    // -wal and -shm files the rights of the database file.
    if (!info.exists()) {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot create database file '%1': %2").arg(m_path, file.errorString());
            return false;
        }
        file.close();
    }
    if (!connect(error))
        return false;
    restrictFilesToOwner(m_path);
    return true;
}

bool DatabaseFile::useWriteAheadLog(QString &error)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()) {
        error = QStringLiteral("cannot switch '%1' to WAL mode: %2").arg(m_path, query.lastError().text());
        return false;
    }
    // SQLite can refuse the switch without an error and answer with the mode still in force, such
    // as "delete", so the answer has to be compared.
    if (query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        error = QStringLiteral("cannot switch '%1' to WAL mode: journal mode stays '%2'")
                    .arg(m_path, query.value(0).toString());
        return false;
    }
    return true;
}

bool DatabaseFile::connect(QString &error)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        // db.open() can succeed on a file that is no database, because SQLite reads the content
        // only when first asked to; the quick check forces that read. On success the connection
        // stays registered for the other methods.
        if (db.open() && (!m_hadContent || passesQuickCheck(error)))
            return true;
        if (error.isEmpty())
            error = QStringLiteral("cannot open database file '%1': %2").arg(m_path, db.lastError().text());
        // What SQLite cannot open or check is not the program's to repair.
        m_damaged = m_hadContent;
        db.close();
        db = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    return false;
}

bool DatabaseFile::passesQuickCheck(QString &error)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        error = QStringLiteral("database file '%1' cannot be read: %2").arg(m_path, query.lastError().text());
        return false;
    }
    // A sound file gives exactly one row, "ok"; anything else, no row at all included, counts as
    // damage.
    QStringList problems;
    while (query.next())
        problems << query.value(0).toString();
    if (problems == QStringList{QStringLiteral("ok")})
        return true;
    error = QStringLiteral("database file '%1' is damaged: %2").arg(m_path, problems.join(QStringLiteral("; ")));
    return false;
}

void DatabaseFile::close()
{
    // Makes close() harmless after a failed open() or when called twice, as when the destructor
    // follows an explicit close().
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    // Covers -wal and -shm files that appeared after open() had set the rights.
    restrictFilesToOwner(m_path);
}

int DatabaseFile::version(QString &error)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        error = QStringLiteral("cannot read the schema version of '%1': %2")
                    .arg(m_path, query.lastError().text());
        return -1;
    }
    // SQLite gives 0 for a file whose version was never set; passed to applySteps() as from, that
    // starts at step 1.
    return query.value(0).toInt();
}

bool DatabaseFile::readSchema(DatabaseSchema &schema, QString &error)
{
    return schema.read(QSqlDatabase::database(m_connectionName, false), error);
}

QByteArray DatabaseFile::schemaDigest(QString &error)
{
    return DatabaseSchema::digestOf(QSqlDatabase::database(m_connectionName, false), error);
}

bool DatabaseFile::exec(const QString &statement, QString &error)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (query.exec(statement))
        return true;
    error = QStringLiteral("%1\n%2").arg(query.lastError().text(), statement);
    return false;
}

// With from 2 and a latest version of 4, steps 3 and 4 run and user_version becomes 4. from must
// not exceed latestVersion(): no step would run, yet the lower version would be stored.
// failedVersion means something only when false is returned.
bool DatabaseFile::applySteps(const DatabaseDescription &description, int from, int &failedVersion, QString &error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    failedVersion = from + 1;
    if (!db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    bool ok = true;
    for (int version = from + 1; ok && version <= description.latestVersion(); ++version) {
        failedVersion = version;
        for (const QString &statement : description.statements(version)) {
            ok = exec(statement, error);
            if (!ok)
                break;
        }
    }
    // The version is only a number of ours, so it can be part of the text.
    if (ok)
        ok = exec(QStringLiteral("PRAGMA user_version = %1").arg(description.latestVersion()), error);
    if (ok && db.commit())
        return true;
    // If ok is still true here, the commit failed; otherwise exec() has already set the text. The
    // error is read before rollback(), which could replace it.
    if (ok)
        error = db.lastError().text();
    db.rollback();
    return false;
}

bool DatabaseFile::checkpoint(QString &error)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !query.next()) {
        error = QStringLiteral("cannot checkpoint '%1': %2").arg(m_path, query.lastError().text());
        return false;
    }
    // The statement can succeed even when another connection blocks the checkpoint; the first
    // column is then 1. A file not in WAL mode answers 0 and passes.
    if (query.value(0).toInt() != 0) {
        error = QStringLiteral("cannot checkpoint '%1': the database is busy").arg(m_path);
        return false;
    }
    return true;
}

} // namespace DatabaseTools
