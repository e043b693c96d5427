#pragma once

#include <helpviewer/helpviewer_global.h>

#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class HelpWindow;
class QHelpEngineCore;
class QWidget;

// Context help of one language from a Qt help collection
// ("../language/Help_ru.qhc" with its .qch beside it). Each page of the
// collection carries the help id it explains as its keyword id ("60" for the
// sign-in form). The help window shows one page at a time; an id without a
// page shows a short note instead. A collection file that is missing or
// unreadable gives the note for every id and is never created.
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
    // Shows the page in the window and brings a shown window to the front;
    // nothing without a window.
    void openHelpPage(int helpId);

    // The page of the help id in the collection; empty when there is none.
    QUrl pageUrl(int helpId) const;

private:
    // The collection is opened when help is first asked for: the program
    // starts without waiting for it.
    QHelpEngineCore* engine() const;

    QString m_collectionFile;
    mutable std::unique_ptr<QHelpEngineCore> m_engine;
    mutable bool m_engineOpened = false;
    QPointer<HelpWindow> m_window;
};
