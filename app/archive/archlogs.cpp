/*
 * Runs a chain of clean-up steps in which each slot arms a single-shot timer for the next:
 * zipIt(), removeOldLogs(), removeOldDocs(). run() starts the chain and then waits in its event
 * loop until the last step calls quit(). All age limits count from today(), which a caller can fix
 * with setToday(). Packing works on the logs folder and its subfolders and hands each file to
 * Ziper.
 */
#include "archlogs.h"

#include "defaultlog.h"
#include "ziper.h"

#include <common/clock.h>
#include <common/utillity.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// In bytes: a file of 3000 or less stays unpacked.
constexpr qint64 PackThreshold = 3000;

bool isDotEntry(const QFileInfo& entry)
{
    // A listing without filters includes these two; following them would lead back into the same
    // folder or up into its parent.
    return entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String("..");
}

// When the entry came into being. Where the file system keeps no birth time
// the last status change stands in: it is never earlier than the creation,
// so nothing goes sooner than it should.
QDate creationDate(const QFileInfo& entry)
{
    const QDateTime born = entry.birthTime();
    return born.isValid() ? born.date() : entry.metadataChangeTime().date();
}

// A link is removed itself and never followed out of the folder.
void removeTree(const QFileInfo& entry)
{
    if (entry.isSymLink())
        QFile::remove(entry.absoluteFilePath());
    else
        Utillity::removeDirRecursively(entry.absoluteFilePath());
}

} // namespace

ArchLogs::ArchLogs(QString logsDir, QString docsDir, QObject* parent)
    : QThread(parent)
    , m_logsDir(std::move(logsDir))
    , m_docsDir(std::move(docsDir))
{
}

void ArchLogs::setToday(const QDate& today)
{
    m_today = today;
}

void ArchLogs::setStepInterval(int milliseconds)
{
    m_stepInterval = milliseconds;
}

QDate ArchLogs::today() const
{
    return m_today.isValid() ? m_today : Clock::today();
}

void ArchLogs::run()
{
    // The timer lives on this thread; zipIt() is delivered to the thread of
    // this object.
    QTimer first;
    first.setSingleShot(true);
    connect(&first, &QTimer::timeout, this, &ArchLogs::zipIt);
    first.start(m_stepInterval);
    // The event loop is what lets the timer fire, and it keeps the thread running until
    // removeOldDocs() calls quit().
    exec();
}

void ArchLogs::zipIt()
{
    packFolder(m_logsDir);
    QTimer::singleShot(m_stepInterval, this, &ArchLogs::removeOldLogs);
}

void ArchLogs::removeOldLogs()
{
    // On 15 May the limit is 15 March. Folder 2024_03 counts as 1 March and goes, 2024_04 stays.
    // On 1 May the limit is 1 March and 2024_03 still stays.
    const QDate limit = today().addMonths(-2);
    const QFileInfoList months =
        QDir(m_logsDir).entryInfoList({QStringLiteral("????_??")}, QDir::Dirs | QDir::NoDotAndDotDot);
    // With one or two month folders nothing is removed, however old they are, so the last logs
    // survive a long pause in use.
    if (months.size() > 2) {
        for (const QFileInfo& month : months) {
            const QDate first = QDate::fromString(month.fileName(), QStringLiteral("yyyy_MM"));
            // The name pattern accepts any characters, so a name such as 2024_13 gets this far; it
            // yields no valid date and is removed as well.
            if (!first.isValid() || first < limit)
                removeTree(month);
        }
    }
    QTimer::singleShot(m_stepInterval, this, &ArchLogs::removeOldDocs);
}

void ArchLogs::removeOldDocs()
{
    // Both limits include their day: on 15 May a file created on 15 April goes and one of 16 April
    // stays, while a folder goes if created by 15 March.
    const QDate oneMonth = today().addMonths(-1);
    const QDate twoMonths = today().addMonths(-2);
    const QFileInfoList entries = QDir(m_docsDir).entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (isDotEntry(entry))
            continue;
        // Links are caught here, so that a link to a folder never reaches the folder branch below.
        if (entry.isFile() || entry.isSymLink()) {
            if (creationDate(entry) <= oneMonth) {
                defaultLog.info(Q_FUNC_INFO, QStringLiteral("remove old document ") + entry.fileName());
                QFile::remove(entry.absoluteFilePath());
            }
        } else if (entry.isDir() && creationDate(entry) <= twoMonths) {
            defaultLog.info(Q_FUNC_INFO, QStringLiteral("remove old folder ") + entry.fileName());
            removeTree(entry);
        }
    }
    quit();
}

void ArchLogs::packFile(const QString& path)
{
    if (QFileInfo(path).size() <= PackThreshold)
        return;
    // The suffix is appended, not replaced: app.txt becomes app.txt.zip in the same folder.
    const QString archive = path + QStringLiteral(".zip");
    Ziper ziper(nullptr);
    if (ziper.zipFiles({path}, archive)) {
        QFile::remove(path);
        defaultLog.info(Q_FUNC_INFO, archive + QStringLiteral(" compressed"));
    } else {
        defaultLog.info(Q_FUNC_INFO, archive + QStringLiteral(" compression failed"));
    }
}

void ArchLogs::packFolder(const QString& dir)
{
    const QDate now = today();
    // The list is complete before packing starts, so archives made in the loop are not visited.
    const QStringList files = collectFiles(dir, true);
    for (const QString& path : files) {
        const QFileInfo file(path);
        const QString suffix = file.suffix().toLower();
        // This looks at the last suffix only, unlike collectFiles(): a.txt.log is collected there
        // and refused here. A file changed today is left alone, as it may still be written to.
        if (file.isFile() && suffix != QLatin1String("zip") && suffix != QLatin1String("log")
            && file.lastModified().date() < now) {
            packFile(path);
        }
    }
    removeEmptyFolders(dir);
    emit done();
}

QStringList ArchLogs::collectFiles(const QString& dir, bool descend)
{
    QStringList files;
    const QFileInfoList entries = QDir(dir).entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (isDotEntry(entry))
            continue;
        if (entry.isFile()) {
            // The complete suffix starts at the first dot, so app.1.txt gives 1.txt and a.txt.1
            // gives txt.1, and both are taken; a.txt.zip is not.
            const QString suffix = entry.completeSuffix();
            if (suffix.contains(QLatin1String("txt")) && !suffix.contains(QLatin1String("zip")))
                files << entry.absoluteFilePath();
        } else if (descend && entry.isDir() && !entry.isSymLink()) {
            // Linked folders are not entered, which keeps the walk inside the tree and free of
            // loops.
            files << collectFiles(entry.absoluteFilePath(), true);
        }
    }
    return files;
}

void ArchLogs::removeEmptyFolders(const QString& dir)
{
    // Only the subfolders are candidates; the logs folder itself stays even when empty.
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && pruneEmptyFolder(entry.absoluteFilePath()))
            QDir().rmdir(entry.absoluteFilePath());
    }
}

bool ArchLogs::pruneEmptyFolder(const QString& dir)
{
    // Hidden and system entries are listed too, so that a folder holding nothing else does not
    // pass for empty.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // A file or link keeps this folder, and the false answer keeps each folder above it as
        // well.
        if (!entry.isDir() || entry.isSymLink())
            return false;
        if (!pruneEmptyFolder(entry.absoluteFilePath()))
            return false;
        // Children go first, since rmdir() removes only an empty folder.
        QDir().rmdir(entry.absoluteFilePath());
    }
    return true;
}
