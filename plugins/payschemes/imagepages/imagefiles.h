#pragma once

#include <QString>
#include <QStringList>

class QPixmap;
class QWidget;

// The image files of the identification and image input processes: camera
// snapshots, scans, copies of picked files and merged PDFs, all kept in the
// writable folder's "documents". Every write reports whether the file is
// really there: a failed write leaves no partial file behind.
namespace ImageFiles {

// The writable folder's "documents", as an absolute path without a
// trailing separator.
QString documentsFolder();

// A path in the documents folder for a new file: "img_" followed by the
// local time as "yyyyMMdd_hhmmss" and suffix (".jpg", ".png", ".pdf"...).
// When that name is taken or was already given out in this run, "_2",
// "_3"... goes before the suffix, so two pages of one second never share a
// file. Creates the folder.
QString newFilePath(const QString& suffix);

// Whether the file exists and lies directly in the documents folder (no
// symbolic link leading elsewhere).
bool isInDocuments(const QString& path);
// Whether the file is a PDF by its suffix, letter case ignored.
bool isPdf(const QString& path);

// Writes a camera snapshot as JPEG; false for a null snapshot or a failed write.
bool saveSnapshot(const QPixmap& snapshot, const QString& path);
// Copies a picked file; false when the copy could not be made.
bool copyFile(const QString& from, const QString& to);
// One PDF of the image pages, in order; false when it could not be written.
bool mergeToPdf(const QStringList& pages, const QString& path);

// Asks the operator for an existing file with the system's file dialog;
// empty when the choice was cancelled or the file is gone.
QString pickFile(QWidget* parent, const QString& caption, const QString& filter);

} // namespace ImageFiles
