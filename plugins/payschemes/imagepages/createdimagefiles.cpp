/*
 * Limits deletion to files noted during the run. Paths are held in canonical form, so remember()
 * and removeFile() compare the same spelling, and each change to the set is carried to
 * UnfinishedRunFiles.
 */
#include "createdimagefiles.h"

#include "imagefiles.h"

#include <common/unfinishedrunfiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

void CreatedImageFiles::clear()
{
    for (const QString& path : qAsConst(m_files))
        UnfinishedRunFiles::forget(path);
    m_files.clear();
}

void CreatedImageFiles::remember(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return;
    m_files.insert(canonical);
    UnfinishedRunFiles::note(canonical);
}

bool CreatedImageFiles::removeFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    if (!file.exists() || file.isSymLink() || !file.isFile())
        return false;
    const QString canonical = file.canonicalFilePath();
    if (!m_files.contains(canonical))
        return false;
    const QString documents = QDir(ImageFiles::documentsFolder()).canonicalPath();
    if (documents.isEmpty() || QFileInfo(canonical).absolutePath() != documents)
        return false;
    // A failed delete leaves the file noted, in the set and in the journal, so it can be tried
    // again.
    if (!QFile::remove(canonical))
        return false;
    m_files.remove(canonical);
    UnfinishedRunFiles::forget(canonical);
    return true;
}

void CreatedImageFiles::removeAll()
{
    // removeFile() takes entries out of m_files, so the loop needs its own copy.
    const QSet<QString> files = m_files;
    for (const QString& path : files)
        removeFile(path);
}
