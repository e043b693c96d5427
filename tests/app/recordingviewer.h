#pragma once

#include "documentviewer.h"

#include <QList>
#include <QUrl>

// Records the documents it is asked to open.
class RecordingViewer : public DocumentViewer
{
public:
    bool openDocument(const QUrl& url) override
    {
        opened << url;
        return opens;
    }

    QList<QUrl> opened;
    bool opens = true;
};
