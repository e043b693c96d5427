/*
 * Names, writes and checks the image files in the documents folder. A caller first takes a path
 * from newFilePath(), then hands it to one of the write functions, which pass their result through
 * keepOnlyIfWritten() so that success means a file on disk.
 */
#include "imagefiles.h"

#include <common/clock.h>
#include <common/utillity.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>
#include <QSet>

namespace ImageFiles {

namespace {

// A failed write may leave a piece of the file; the name is a new one, so
// whatever lies there is that piece.
bool keepOnlyIfWritten(bool written, const QString& path)
{
    if (!written && QFileInfo::exists(path))
        QFile::remove(path);
    return written && QFileInfo(path).isFile();
}

} // namespace

QString documentsFolder()
{
    return QDir(Utillity::getWritablePath() + QStringLiteral("documents")).absolutePath();
}

QString newFilePath(const QString& suffix)
{
    // Kept for the whole program run: a name handed to a scanner has no file yet, so the disk
    // alone would not show it as taken.
    static QSet<QString> givenOut;
    const QDir folder(documentsFolder());
    folder.mkpath(QStringLiteral("."));
    const QString base = QStringLiteral("img_") + Clock::now().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString path = folder.filePath(base + suffix);
    for (int copy = 2; givenOut.contains(path) || QFileInfo::exists(path); ++copy)
        path = folder.filePath(base + QStringLiteral("_%1").arg(copy) + suffix);
    givenOut.insert(path);
    return path;
}

bool isInDocuments(const QString& path)
{
    const QFileInfo file(path);
    // canonicalPath() is empty for a missing folder, which must not count as a match.
    const QString documents = QDir(documentsFolder()).canonicalPath();
    return file.isFile() && !file.isSymLink() && !documents.isEmpty() && file.canonicalPath() == documents;
}

bool isPdf(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

bool saveSnapshot(const QPixmap& snapshot, const QString& path)
{
    return keepOnlyIfWritten(!snapshot.isNull() && snapshot.save(path, "JPEG"), path);
}

bool copyFile(const QString& from, const QString& to)
{
    // The target must be a new name: QFile::copy() refuses an existing file, and the clean-up
    // would then delete that file.
    return keepOnlyIfWritten(QFile::copy(from, to), to);
}

bool mergeToPdf(const QStringList& pages, const QString& path)
{
    return keepOnlyIfWritten(Utillity::convertImagesToPDF(pages, path), path);
}

QString pickFile(QWidget* parent, const QString& caption, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

} // namespace ImageFiles
