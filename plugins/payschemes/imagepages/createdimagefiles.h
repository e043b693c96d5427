#pragma once

#include <QSet>
#include <QString>

// The image files a process made, or received from the image input, during
// one run. A path may also come from input data, a stored payment or the
// catalogue, so only these files, and only while they lie directly in the
// writable folder's "documents", may be deleted.
// Noted files are also in the journal of unfinished runs
// (UnfinishedRunFiles) until deleted or forgotten, so that a run the
// program never ended leaves no client's image behind.
class CreatedImageFiles
{
public:
    // Forgets the noted files, which stay on disk: handed over, or the
    // last run's.
    void clear();
    // Notes a file made in this run; a missing file is not noted.
    void remember(const QString& path);
    // Deletes the file when it is one of the noted files, lies directly in
    // the documents folder and is no symbolic link; true when deleted.
    bool removeFile(const QString& path);
    // removeFile() for every noted file.
    void removeAll();

private:
    QSet<QString> m_files;
};
