#pragma once

#include "documentviewer.h"

// Opens documents with the viewer the desktop chooses for them.
class SystemDocumentViewer : public DocumentViewer
{
public:
    bool openDocument(const QUrl& url) override;
};
