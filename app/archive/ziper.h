#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Packs disk files into zip archives and unpacks them. Keeps no state
// between calls: make one, call one operation, drop it. Problems go to the
// debug output only, and to the results.
class Ziper : public QObject
{
    Q_OBJECT

public:
    // Caps of unpacking: downloaded archives must not fill the disk.
    static constexpr qint64 DefaultMaxEntrySize = 16 * 1024 * 1024;
    static constexpr qint64 DefaultMaxTotalSize = 512 * 1024 * 1024;

    explicit Ziper(QObject* parent = nullptr);

    // One deflate entry per regular file of the list, named by its path
    // relative to the shortest folder of the list (the absolute path when
    // some path lies outside it). An existing archive is replaced. True when
    // the archive was written, also when single files were skipped.
    bool zipFiles(const QStringList& files, const QString& archivePath);
    bool zipFolder(const QString& folder, const QString& archivePath, bool recursive);

    // Writes every file entry into the archive's own folder under the file
    // name part of its entry name (folders are not recreated) and answers
    // the paths written, in archive order. An entry larger than maxEntrySize
    // is left out; unpacking stops once maxTotalSize bytes were written.
    QStringList unzip(const QString& archivePath, qint64 maxEntrySize = DefaultMaxEntrySize,
                      qint64 maxTotalSize = DefaultMaxTotalSize);

    // Absolute paths of the regular files, depth-first in name order.
    QStringList fileList(const QString& folder, bool recursive);

    // Cuts the file into parts path.0001, path.0002, ... of partSize bytes
    // (the last one shorter, possibly empty); empty when a part cannot be made.
    QStringList divideZip(const QString& path, int partSize);
    // Joins the parts, in the order of their paths, into the file named by
    // the first part without its number; answers that file's path.
    QString mergeParts(QStringList parts, bool removeParts);
    // Joins every group of "*.zip.*" parts of the folder.
    QStringList mergeFolderParts(const QString& folder, bool removeParts);

    // Compares the numbers after the last dot of two file names.
    static bool lessBySuffix(const QString& a, const QString& b);
};
