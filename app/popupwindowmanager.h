#pragma once

#include "iviewmanager.h"

#include <QList>
#include <QPointer>

#include <functional>

class DialogWidget;
class WindowFrame;

// Shows every process widget in a frameless pop-up window of its own
// (WindowFrame), on top of the earlier ones. Serves until the main window
// takes over, and runs the start-up's modal dialogs through execPopup().
class PopupWindowManager : public IViewManager
{
public:
    PopupWindowManager();
    // Frees the lists; frames still open stay open.
    ~PopupWindowManager() override;

    void showView(QWidget* widget, Qt::Alignment alignment) override;
    void closeViews() override;
    void pushView(QWidget* widget, Qt::Alignment alignment) override;
    void popView(QWidget* widget) override;

    // Runs the dialog in a frame of its own until it ends, then closes the
    // frame, which deletes the dialog later. result may be null. Modal or
    // not, the dialog has the keyboard and stays above the program's other
    // windows until it ends (WindowFrame::keepAbove).
    static void execPopup(DialogWidget* dialog, bool modal, int* result);
    // As execPopup() for a dialog the program raised on its own: never
    // modal, it stands as a card at the foot of place, as wide as it, and
    // waits for the operator to take it (WindowFrame::waitForTheOperator,
    // with the purpose its note names); taken is called once he does.
    static void execRaisedOnItsOwn(DialogWidget* dialog, const QString& purpose, QWidget* place,
                                   const std::function<void()>& taken, int* result);
    // Ends a dialog that execPopup() runs, as its close button would, and
    // takes its window away at once, also while a later dialog runs inside
    // its event loop. Nothing for a null dialog or one that does not run.
    static void closePopup(DialogWidget* dialog);
    // Brings a dialog that execPopup() runs to the front with the keyboard,
    // its window fitted to what the dialog says now; one raised on its own
    // comes to the front where it stands, the keyboard left where it is.
    static void presentPopup(DialogWidget* dialog);
    // Fits the window of a dialog that execPopup() runs to what the dialog
    // says now, where it stands; the keyboard stays where it is.
    static void refitPopup(DialogWidget* dialog);
    // Puts the window of a dialog that execPopup() runs out of sight, or
    // back in sight where it stood; the keyboard stays where it is.
    static void setPopupInSight(DialogWidget* dialog, bool inSight);

private:
    static void exec(WindowFrame* frame, DialogWidget* dialog, int* result);
    void openFrame(QWidget* widget);
    void closeFramesOf(QWidget* widget);

    // Frames delete themselves when they close; the list only points to them.
    QList<QPointer<WindowFrame>> m_frames;
};
