#pragma once

#include "documentviewer.h"

#include <QList>
#include <QUrl>

#include <functional>

// Records the documents it is asked to open; whileOpening runs as each one
// opens.
class RecordingViewer : public DocumentViewer
{
public:
    bool openDocument(const QUrl& url) override
    {
        opened << url;
        if (whileOpening)
            whileOpening();
        return opens;
    }

    QList<QUrl> opened;
    bool opens = true;
    std::function<void()> whileOpening;
};
