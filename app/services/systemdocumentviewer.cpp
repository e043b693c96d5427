/*
 * Hands the URL to the desktop's services and returns whether they accepted it.
 */
#include "systemdocumentviewer.h"

#include <QDesktopServices>
#include <QUrl>

bool SystemDocumentViewer::openDocument(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
