/*
 * Packs files into zip archives, unpacks archives under size limits, and splits an archive into
 * numbered parts or joins them again. zipFolder() only builds a file list for zipFiles(), which
 * names the entries relative to the files' common folder. unzip() writes everything flat beside
 * the archive. divideZip() and the merge methods depend on one naming scheme, a four-digit number
 * after the archive name, so a change to partPath() affects both sides.
 */
#include "ziper.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <zlib.h>

namespace {

// Files are copied in pieces of these sizes, so that a large one is never held in memory whole.
constexpr qint64 CopyChunkSize = 1048576;
constexpr qint64 UnzipChunkSize = 65536;

void debugLine(const QString& text)
{
    qDebug().noquote() << text;
}

// The common folder of the listed paths; empty when there is none.
QString baseFolder(const QStringList& files)
{
    if (files.isEmpty())
        return QString();
    QString base = QFileInfo(files.first()).absolutePath();
    for (const QString& path : files) {
        const QString folder = QFileInfo(path).absolutePath();
        // The shortest folder is the only candidate. /a/b/x.txt and /a/b/c/y.txt give /a/b;
        // /a/b/x.txt and /a/c/y.txt give nothing, although both lie under /a.
        if (folder.size() < base.size())
            base = folder;
    }
    for (const QString& path : files) {
        if (!path.contains(base, Qt::CaseInsensitive))
            return QString();
    }
    return base;
}

// With base /a/b the path /a/b/c/y.txt becomes c/y.txt. Without a base the entry keeps the
// absolute path.
QString entryName(const QString& absolutePath, const QString& base)
{
    if (base.isEmpty())
        return absolutePath;
    QString name = absolutePath;
    name.remove(base, Qt::CaseInsensitive);
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        name.remove(0, 1);
    return name;
}

// The part of an entry name after its last folder separator.
QString fileNamePart(const QString& entry)
{
    // Either separator counts, as an entry name may carry backslashes. With neither, both searches
    // give -1 and mid(0) returns the whole name.
    const int slash = std::max(entry.lastIndexOf(QLatin1Char('/')), entry.lastIndexOf(QLatin1Char('\\')));
    return entry.mid(slash + 1);
}

QString partPath(const QString& path, int number)
{
    // Number 1 of a.zip gives a.zip.0001. The zero padding makes text order equal number order up
    // to 9999, which mergeParts() relies on.
    return path + QLatin1Char('.') + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

} // namespace

Ziper::Ziper(QObject* parent)
    : QObject(parent)
{
}

bool Ziper::zipFiles(const QStringList& files, const QString& archivePath)
{
    const QFileInfo archiveInfo(archivePath);
    // Opening the archive creates the file but not the folders above it.
    QDir().mkpath(archiveInfo.absolutePath());

    QuaZip zip(archiveInfo.absoluteFilePath());
    if (!zip.open(QuaZip::mdCreate)) {
        debugLine(QStringLiteral("zipFiles: zip.open(): %1").arg(zip.getZipError()));
        return false;
    }

    const QString base = baseFolder(files);
    for (const QString& path : files) {
        const QFileInfo info(path);
        // Folders and missing paths are passed over without failing the archive.
        if (!info.isFile())
            continue;
        if (info.fileName() == archivePath)
            continue;
        debugLine(tr("Zip: add file \"%1\" to zip-arhive").arg(info.absoluteFilePath()));

        QFile inFile(info.absoluteFilePath());
        if (!inFile.open(QIODevice::ReadOnly)) {
            debugLine(QStringLiteral("zipFiles: inFile.open(): %1").arg(inFile.errorString()));
            continue;
        }
        const QString name = entryName(info.absoluteFilePath(), base);
        QuaZipFile outFile(&zip);
        // The QuaZipNewInfo made from the path gives the entry the file's own modification time.
        if (!outFile.open(QIODevice::WriteOnly, QuaZipNewInfo(name, info.absoluteFilePath()), nullptr, 0,
                          Z_DEFLATED, Z_DEFAULT_COMPRESSION)) {
            debugLine(QStringLiteral("zipFiles: outFile.open(): %1").arg(outFile.getZipError()));
            inFile.close();
            continue;
        }
        for (;;) {
            const QByteArray chunk = inFile.read(CopyChunkSize);
            if (chunk.isEmpty())
                break;
            outFile.write(chunk);
        }
        inFile.close();
        outFile.close();
    }

    zip.close();
    // Closing writes the archive's central directory, so its error is known only now. A failed
    // archive is deleted, so that nobody takes it for a usable one.
    if (zip.getZipError() != 0) {
        debugLine(QStringLiteral("zipFiles: zip.close(): %1").arg(zip.getZipError()));
        QFile::remove(archiveInfo.absoluteFilePath());
        return false;
    }
    return true;
}

bool Ziper::zipFolder(const QString& folder, const QString& archivePath, bool recursive)
{
    // The list is built before the archive is created, so a new archive placed in the same folder
    // does not pack itself. Entry names are relative to the shortest folder among the files: if
    // all of them lie in one subfolder, its name is left out.
    return zipFiles(fileList(folder, recursive), archivePath);
}

QStringList Ziper::unzip(const QString& archivePath, qint64 maxEntrySize, qint64 maxTotalSize)
{
    QStringList written;
    const QFileInfo archiveInfo(archivePath);
    const QString target = archiveInfo.absolutePath();

    QuaZip zip(archiveInfo.absoluteFilePath());
    if (!zip.open(QuaZip::mdUnzip)) {
        debugLine(QStringLiteral("upzip: zip.open(): %1").arg(zip.getZipError()));
        return written;
    }

    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            debugLine(QStringLiteral("upzip: getCurrentFileInfo(): %1").arg(zip.getZipError()));
            break;
        }
        // A name ending in a slash is a folder entry and has no content to write.
        if (info.name.endsWith(QLatin1Char('/')))
            continue;
        // Only the last part of the name is used, so no entry can be written outside the archive's
        // folder. It also means that a/x.txt and b/x.txt share one output path, and the later
        // overwrites the earlier.
        const QString fileName = fileNamePart(info.name);
        // Cutting the name can leave no file name at all: a/.. gives .. and a trailing backslash
        // gives an empty string.
        if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
            debugLine(QStringLiteral("upzip: refused entry name: %1").arg(info.name));
            continue;
        }
        // An early refusal by the declared size, which spares opening the entry; the loop below
        // does the binding count.
        if (static_cast<qint64>(info.uncompressedSize) > maxEntrySize) {
            debugLine(QStringLiteral("upzip: entry too large: %1").arg(info.name));
            continue;
        }

        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly)) {
            debugLine(QStringLiteral("upzip: file.open(): %1").arg(file.getZipError()));
            break;
        }
        const QString outPath = target + QLatin1Char('/') + fileName;
        QFile out(outPath);
        // A target that cannot be opened costs this entry alone, whereas an entry that cannot be
        // opened ends the extraction above.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            debugLine(QStringLiteral("upzip: out.open(): %1 %2").arg(info.name, QString::number(file.getZipError())));
            file.close();
            continue;
        }

        // The sizes an archive declares may lie: count what is really written.
        qint64 entrySize = 0;
        bool overEntryCap = false;
        bool overTotalCap = false;
        for (;;) {
            const QByteArray chunk = file.read(UnzipChunkSize);
            if (chunk.isEmpty())
                break;
            entrySize += chunk.size();
            // Checked before the write, so the output never exceeds the cap. With a cap of 100000
            // a first chunk of 65536 is written; a second one brings the count to 131072 and stops
            // the loop.
            if (entrySize > maxEntrySize) {
                overEntryCap = true;
                break;
            }
            // total holds the finished entries only, so the current one is added: 100000 done plus
            // 65536 now is over a cap of 150000.
            if (total + entrySize > maxTotalSize) {
                overTotalCap = true;
                break;
            }
            out.write(chunk);
        }
        out.close();
        file.close();
        if (overEntryCap || overTotalCap) {
            // The partial file goes and is not reported. Over the entry cap the next entry
            // follows; over the total cap the extraction ends, and the files finished before stay
            // and are returned.
            out.remove();
            debugLine(QStringLiteral("upzip: size cap reached: %1").arg(info.name));
            if (overTotalCap)
                break;
            continue;
        }
        total += entrySize;
        written << outPath;
    }
    zip.close();
    return written;
}

QStringList Ziper::fileList(const QString& folder, bool recursive)
{
    QStringList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile()) {
            files << entry.absoluteFilePath();
        } else if (recursive && entry.isDir() && entry.fileName() != QLatin1String(".")
                   && entry.fileName() != QLatin1String("..")) {
            // AllEntries lists the two dot entries as well; without the checks above, the
            // recursion would enter the same folder again and again.
            files << fileList(entry.absoluteFilePath(), true);
        }
    }
    return files;
}

QStringList Ziper::divideZip(const QString& path, int partSize)
{
    QStringList parts;
    // Guards the division below; the caller gets an empty list.
    if (partSize <= 0)
        return parts;
    QFile file(path);
    const qint32 size = static_cast<qint32>(file.size());
    // A file of 2500 bytes in parts of 1000 gives 2 + 1 = 3 parts, the last with 500. One of 2000
    // also gives 3, the last being empty, which adds nothing when the parts are joined.
    const int count = size / partSize + 1;
    file.open(QIODevice::ReadOnly);
    for (int number = 1; number <= count; ++number) {
        const QString part = partPath(path, number);
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.close();
            QFile::remove(part);
            debugLine(QStringLiteral("error dividedZip - open out file"));
            return QStringList();
        }
        out.write(file.isOpen() ? file.read(partSize) : QByteArray());
        out.close();
        parts << part;
    }
    file.close();
    return parts;
}

QString Ziper::mergeParts(QStringList parts, bool removeParts)
{
    if (parts.isEmpty())
        return QString();
    const QFileInfo first(parts.first());
    // Dropping the last suffix restores the archive name: a.zip.0001 gives a.zip in the same
    // folder. The parts must therefore all belong to one archive.
    const QString joined = first.absolutePath() + QLatin1Char('/') + first.completeBaseName();
    // The parts are joined in text order, whatever order the caller gave them in.
    std::sort(parts.begin(), parts.end());

    QFile out(joined);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& part : qAsConst(parts)) {
        QFile in(part);
        if (in.open(QIODevice::ReadOnly)) {
            out.write(in.readAll());
            in.close();
        }
        if (removeParts)
            in.remove();
    }
    out.close();
    return joined;
}

QStringList Ziper::mergeFolderParts(const QString& folder, bool removeParts)
{
    QStringList joined;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.zip.*")}, QDir::Files, QDir::Name);
    QStringList group;
    QString groupBase;
    for (const QFileInfo& file : files) {
        // Sorting by name puts the parts of one archive next to each other, so a changed base name
        // closes a group: a.zip.0001, a.zip.0002, b.zip.0001 are joined into a.zip and b.zip. The
        // empty starting base makes the first file open a group.
        if (file.completeBaseName().compare(groupBase, Qt::CaseInsensitive) != 0) {
            if (!group.isEmpty())
                joined << mergeParts(group, removeParts);
            group.clear();
            groupBase = file.completeBaseName();
        }
        group << file.absoluteFilePath();
    }
    // No further name follows to close the last group, so it is joined here.
    if (!group.isEmpty())
        joined << mergeParts(group, removeParts);
    return joined;
}

bool Ziper::lessBySuffix(const QString& a, const QString& b)
{
    // Compares as numbers, so suffix 9 comes before 10, which text order would reverse. A suffix
    // that is no number counts as 0.
    return QFileInfo(a).suffix().toInt() < QFileInfo(b).suffix().toInt();
}
