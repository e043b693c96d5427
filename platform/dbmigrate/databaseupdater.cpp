/*
 * Brings a folder of SQLite files up to the newest versions their XML descriptions know.
 * initialize() loads the descriptions, has noNewerFiles() look at the file of each loaded one
 * before any is written to, then takes them one at a time through updateDatabase(), which opens,
 * checks and finally migrates. A step that fails reports through fail(), which gathers the
 * messages, and returns false. The lists of damaged, newer and unupdated files fill on the way,
 * and they and the messages start empty with each initialize().
 */
#include "databaseupdater.h"

#include "databasedescription.h"
#include "databasefile.h"
#include "databaseschema.h"
#include "versionschemas.h"

#include <logging/logger.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The schema descriptions, and the schemas of their versions that the build
// wrote, are compiled into this library: a program that links it statically
// has them once they are registered.
static void registerDescriptions()
{
    // The macro declares an external function, so it has to stand in a function outside any
    // namespace.
    Q_INIT_RESOURCE(dbmigrate);
}

namespace DatabaseTools {

namespace {

Log4Qt::Logger *updaterLog()
{
    return Log4Qt::Logger::logger(QStringLiteral("DatabaseUpdater"));
}

} // namespace

DatabaseUpdater::DatabaseUpdater()
{
    // Has to come before initialize() reads descriptions from ":/xml".
    registerDescriptions();
}

QString DatabaseUpdater::lastTextError() const
{
    return m_lastError;
}

QStringList DatabaseUpdater::damagedFiles() const
{
    return m_damagedFiles;
}

QList<NewerDatabase> DatabaseUpdater::newerFiles() const
{
    return m_newerFiles;
}

QList<UnupdatedDatabase> DatabaseUpdater::unupdatedFiles() const
{
    return m_unupdatedFiles;
}

// Adds to the messages instead of replacing them, as one run can fail for several databases;
// stopping is left to the caller.
void DatabaseUpdater::fail(const QString &error)
{
    updaterLog()->error(error);
    if (!m_lastError.isEmpty())
        m_lastError += QLatin1Char('\n');
    m_lastError += error;
}

bool DatabaseUpdater::initialize(const QString &databasesDir, const QString &descriptionDir,
                                 const QString &backupDir)
{
    // Cleared before the first early return, so the getters never show results of the run before.
    m_lastError.clear();
    m_damagedFiles.clear();
    m_newerFiles.clear();
    m_unupdatedFiles.clear();
    updaterLog()->info(QStringLiteral("Update databases in '%1' from '%2'").arg(databasesDir, descriptionDir));

    if (!QDir().mkpath(databasesDir)) {
        fail(QStringLiteral("cannot create the databases folder '%1'").arg(databasesDir));
        return false;
    }

    const QDir descriptions(descriptionDir);
    // Sorting by name gives the databases the same order in each run.
    const QStringList files =
        descriptions.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
    // Finding nothing to do counts as a failure here, not as a success.
    if (files.isEmpty()) {
        fail(QStringLiteral("no database description in '%1'").arg(descriptionDir));
        return false;
    }

    bool ok = true;
    QList<DatabaseDescription> loaded;
    for (const QString &file : files) {
        DatabaseDescription description;
        QString error;
        // A description that does not load makes the result false, but the databases of the others
        // are still updated.
        if (description.load(descriptions.filePath(file), error)) {
            loaded << description;
        } else {
            fail(error);
            ok = false;
        }
    }
    // Must be done for all descriptions before the loop below: checked one by one there, a newer
    // file found late would leave earlier ones already changed.
    if (!noNewerFiles(loaded, databasesDir))
        return false;
    for (const DatabaseDescription &description : qAsConst(loaded)) {
        if (!updateDatabase(description, databasesDir, backupDir))
            ok = false;
    }
    return ok;
}

// Goes on after a newer file is found, so that the list and the messages name them all.
bool DatabaseUpdater::noNewerFiles(const QList<DatabaseDescription> &descriptions, const QString &databasesDir)
{
    for (const DatabaseDescription &description : descriptions) {
        const QFileInfo file(QDir(databasesDir).filePath(description.name() + QStringLiteral(".dat")));
        // A missing or empty file has no version yet; updateDatabase() will fill it.
        if (!file.isFile() || file.size() == 0)
            continue;
        // One that cannot be read is for the update to find damaged.
        QString error;
        const int version = DatabaseFile::storedVersion(file.filePath(), error);
        if (version > description.latestVersion())
            refuseNewer(file.filePath(), version, description.latestVersion());
    }
    return m_newerFiles.isEmpty();
}

void DatabaseUpdater::refuseNewer(const QString &path, int version, int knownVersion)
{
    m_newerFiles << NewerDatabase{path, version, knownVersion};
    // The arg() with several texts replaces all markers in one pass, so a "%2" within the path
    // stays as it is.
    fail(QStringLiteral("database '%1' has schema version %2, newer than version %3 of this program; "
                        "it is left as it is")
             .arg(path, QString::number(version), QString::number(knownVersion)));
}

// The order matters: whatever can refuse the file (damage, version, schema) comes before the first
// call meant to write to it.
bool DatabaseUpdater::updateDatabase(const DatabaseDescription &description, const QString &databasesDir,
                                     const QString &backupDir)
{
    const QString name = description.name();
    DatabaseFile file(QDir(databasesDir).filePath(name + QStringLiteral(".dat")));
    QString error;
    if (!file.open(error)) {
        // Other reasons for a failed open give a message only.
        if (file.isDamaged())
            m_damagedFiles << file.path();
        fail(error);
        return false;
    }

    const int current = file.version(error);
    if (current < 0) {
        fail(error);
        return false;
    }
    const int latest = description.latestVersion();
    // The version was already looked at by noNewerFiles(), but the file may have changed since, or
    // could not be read then.
    if (current > latest) {
        refuseNewer(file.path(), current, latest);
        return false;
    }
    // Steps run on the schema their version left; on any other they would
    // fail half-way or make rows wrong, and a file that says it is up to
    // date would be read by queries it cannot answer.
    if (file.hadContent() && !schemaIsOfItsVersion(description, file, current))
        return false;
    // Switching the journal mode writes to the file, hence after the checks; before the comparison
    // below, so that files already up to date get it too.
    if (!file.useWriteAheadLog(error)) {
        fail(error);
        return false;
    }
    if (current == latest) {
        updaterLog()->info(QStringLiteral("Database '%1' is up to date (version %2)").arg(name).arg(current));
        return true;
    }
    if (migrate(description, file, current, backupDir))
        return true;
    // A file that was only being created is not listed: it held nothing to keep.
    if (file.hadContent())
        m_unupdatedFiles << UnupdatedDatabase{file.path(), current, latest, false};
    return false;
}

// Equal digests settle it quickly. Different ones are not yet a fault, as the same tables can come
// from other statements, so the parts of the schema are then compared.
bool DatabaseUpdater::schemaIsOfItsVersion(const DatabaseDescription &description, DatabaseFile &file, int version)
{
    QString error;
    const QByteArray digest = file.schemaDigest(error);
    // An empty digest means that the schema could not be read.
    if (digest.isEmpty()) {
        fail(error);
        return false;
    }
    const StepSchemas made = VersionSchemas::of(description, version);
    if (!made.isBuilt()) {
        fail(made.error);
        return false;
    }
    // Its statements are those its version's steps make.
    if (digest == made.digest)
        return true;
    DatabaseSchema actual;
    if (!file.readSchema(actual, error)) {
        fail(error);
        return false;
    }
    const DatabaseSchema lacking = made.atVersion.without(actual);
    // Only parts that later versions make count against the file. If version 2 makes a and b and
    // version 3 adds c, a file of version 2 with a, b and x passes, while one with a, b and c is
    // refused: step 3 would meet its own c.
    const DatabaseSchema ofLaterVersions = made.latest.without(made.atVersion).sharedWith(actual);
    if (lacking.isEmpty() && ofLaterVersions.isEmpty())
        return true;
    m_unupdatedFiles << UnupdatedDatabase{file.path(), version, description.latestVersion(), true};
    QStringList faults;
    if (!lacking.isEmpty())
        faults << QStringLiteral("it lacks %1").arg(lacking.describe());
    if (!ofLaterVersions.isEmpty())
        faults << QStringLiteral("it has %1 of later versions").arg(ofLaterVersions.describe());
    fail(QStringLiteral("database '%1' says it has schema version %2, but its schema is not that version's: %3; "
                        "it is left as it is")
             .arg(file.path(), QString::number(version), faults.join(QStringLiteral("; "))));
    return false;
}

bool DatabaseUpdater::migrate(const DatabaseDescription &description, DatabaseFile &file, int current,
                              const QString &backupDir)
{
    const QString name = description.name();
    const int latest = description.latestVersion();
    QString error;
    if (file.hadContent()) {
        // Never change a file without a copy of it to go back to.
        if (!QDir().mkpath(backupDir)) {
            fail(QStringLiteral("cannot create the backup folder '%1'; database '%2' is not updated")
                     .arg(backupDir, name));
            return false;
        }
        // One copy is kept for each version: "base" at version 3 goes to "base_v3.dat", replacing
        // a copy from an earlier try.
        const QString backup =
            QDir(backupDir).filePath(QStringLiteral("%1_v%2.dat").arg(name).arg(current));
        // In WAL mode the latest rows may still be in the separate log file. They must be in the
        // main file first, as only that one is copied.
        if (!file.checkpoint(error)) {
            fail(error);
            return false;
        }
        // QFile::copy() does not overwrite, so an older copy would make it fail.
        QFile::remove(backup);
        // A copy that cannot be restricted to its owner stops the update just like a failed copy.
        if (!QFile::copy(file.path(), backup) || !DatabaseFile::restrictToOwner(backup)) {
            fail(QStringLiteral("cannot copy '%1' to '%2'; database '%3' is not updated")
                     .arg(file.path(), backup, name));
            return false;
        }
        updaterLog()->info(QStringLiteral("Database '%1' copied to '%2'").arg(name, backup));
        updaterLog()->info(QStringLiteral("Update database '%1' from version %2 to %3").arg(name).arg(current).arg(latest));
    } else {
        updaterLog()->info(QStringLiteral("Create database '%1' (version %2)").arg(name).arg(latest));
    }

    int failedVersion = 0;
    if (!file.applySteps(description, current, failedVersion, error)) {
        // The error text goes in last, so a percent sign in it is not taken for a marker.
        fail(QStringLiteral("Error update database '%1' to version %2: %3").arg(name).arg(failedVersion).arg(error));
        return false;
    }
    updaterLog()->info(QStringLiteral("Database '%1' is at version %2").arg(name).arg(latest));
    return true;
}

} // namespace DatabaseTools
