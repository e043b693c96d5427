/*
 * Keeps the journal as a UTF-8 text file with one path per line, inside the documents folder
 * itself. Each change reads the whole list, alters it and writes it back under one mutex. Cleaning
 * up checks each noted path against the real documents folder before deleting, then drops the
 * journal.
 */
#include <common/unfinishedrunfiles.h>

#include <common/utillity.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringList>

namespace {

// Held over the whole read, change and write; otherwise two threads could each write back a list
// lacking the other's path. The journal helpers do not lock, so their callers must.
QMutex journalMutex;

QString documentsFolder()
{
    return QDir(Utillity::getWritablePath() + QStringLiteral("documents")).absolutePath();
}

QString journalPath()
{
    return documentsFolder() + QStringLiteral("/.unfinished-runs");
}

QStringList readJournal()
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void writeJournal(const QStringList &paths)
{
    if (paths.isEmpty()) {
        QFile::remove(journalPath());
        return;
    }
    QDir().mkpath(documentsFolder());
    // QSaveFile replaces the journal only at commit(), so an interrupted write leaves the previous
    // list in place.
    QSaveFile file(journalPath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(paths.join(QLatin1Char('\n')).toUtf8());
    file.commit();
}

} // namespace

void UnfinishedRunFiles::note(const QString &path)
{
    if (path.isEmpty())
        return;
    QMutexLocker lock(&journalMutex);
    QStringList paths = readJournal();
    if (paths.contains(path))
        return;
    paths << path;
    writeJournal(paths);
}

void UnfinishedRunFiles::forget(const QString &path)
{
    QMutexLocker lock(&journalMutex);
    QStringList paths = readJournal();
    if (paths.removeAll(path) > 0)
        writeJournal(paths);
}

int UnfinishedRunFiles::removeAll()
{
    QMutexLocker lock(&journalMutex);
    // Empty when the folder does not exist, in which case nothing is deleted below.
    const QString documents = QDir(documentsFolder()).canonicalPath();
    int removed = 0;
    for (const QString &path : readJournal()) {
        const QFileInfo file(path);
        // The parent is compared after links and ".." are resolved, so a noted path that leads
        // elsewhere, or into a subfolder, is skipped.
        if (documents.isEmpty() || file.isSymLink() || !file.isFile()
            || QFileInfo(file.canonicalFilePath()).absolutePath() != documents)
            continue;
        if (QFile::remove(file.canonicalFilePath()))
            ++removed;
    }
    writeJournal(QStringList());
    return removed;
}
