#pragma once

class QUrl;

// Opens a written document for the operator: the system's viewer in the
// program, a recorder in tests.
class DocumentViewer
{
public:
    virtual ~DocumentViewer() = default;

    // False when nothing could open the document.
    virtual bool openDocument(const QUrl& url) = 0;
};
