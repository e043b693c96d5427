#pragma once

#include <QtPlugin>

class QString;
class QWidget;

// The program's context help as its plug-in "helpviewer" gives it: the
// program loads the plug-in, and Qt Help with it, when help is first asked
// for, not on the way to the sign-in window.
class HelpBook
{
public:
    virtual ~HelpBook() = default;

    // The collection the pages come from ("Help_ru.qhc" with its .qch
    // beside it); before anything else is asked.
    virtual void open(const QString& collectionFile) = 0;

    // Whether the window made by createWindow() is still there.
    virtual bool haveWindow() const = 0;
    // A new help window. It belongs to whoever shows it.
    virtual QWidget* createWindow() = 0;
    // Shows the page of the help id in the window, a short note when the
    // collection has none, and brings a shown window to the front.
    virtual void openHelpPage(int helpId) = 0;

    // Lets the collection go. Before the application object goes: the
    // collection is read through a database connection of Qt's, which must
    // be closed while Qt is there. A window made before reads no more pages.
    virtual void close() = 0;
};

#define HelpBook_iid "Tellary.HelpBook"

Q_DECLARE_INTERFACE(HelpBook, HelpBook_iid)
