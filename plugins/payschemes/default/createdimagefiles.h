#pragma once

#include <QSet>
#include <QString>

// The image files a scheme received from the image input during one
// payment. A field's value may come from a stored payment or the catalogue,
// so only these files, and only while they lie directly in the writable
// folder's "documents", may be deleted on the operator's request.
class CreatedImageFiles
{
public:
    void clear();
    // Notes a file the image input made; a missing file is not noted.
    void remember(const QString& path);
    // Deletes the file when it is one of the noted files, lies directly in
    // the documents folder and is no symbolic link; true when deleted.
    bool removeFile(const QString& path);

private:
    QSet<QString> m_files;
};
