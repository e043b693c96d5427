#pragma once

#include <helpviewer/helpviewer_global.h>

#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

// Context help of one language. The collection file names it:
// "../language/Help_ru.qhc" keeps its pages in the folder "Help_ru" beside
// that file, one HTML page per help id ("60.html"). The help window shows one
// page at a time; a page that is missing shows a short note instead.
class HELPVIEWER_EXPORT HelpViewer
{
public:
    explicit HelpViewer(QString collectionFile);
    ~HelpViewer();

    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Whether the window made by createWindow() is still there.
    bool haveWindow() const;
    // A new help window. It belongs to whoever shows it; the viewer only
    // follows it until it is deleted.
    QWidget* createWindow();
    // Shows the page in the window; nothing without a window.
    void openHelpPage(int helpId);

    // The folder of the pages and the file of one page.
    QString pagesFolder() const;
    QString pageFile(int helpId) const;

private:
    QString m_collectionFile;
    QPointer<QTextBrowser> m_window;
};
