#pragma once

#include <support/eventwaits.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Counts the times the window it watches took the keyboard.
class WindowActivations : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The widget's window is the active one and the keyboard is in the widget;
// false for none (a QPointer to a window the program closed).
inline bool hasTheKeyboard(const QWidget* widget)
{
    const QWidget* focused = QApplication::focusWidget();
    return widget && QApplication::activeWindow() == widget->window() && focused && widget->isAncestorOf(focused);
}

// The widget has the keyboard, or gets it however long a busy machine takes;
// false at once when there is none, or when the program deletes it first.
inline bool getsTheKeyboard(const QWidget* widget)
{
    const QPointer<const QWidget> watched(widget);
    return QTest::qWaitFor([watched] { return !watched || hasTheKeyboard(watched); },
                           TestSupport::untilTheTestTimesOut)
           && hasTheKeyboard(watched);
}

// The widget is in sight (or out of it), however long a busy machine takes;
// false at once when the program deletes it first.
inline bool turnsVisible(const QWidget* widget, bool visible)
{
    const QPointer<const QWidget> watched(widget);
    return QTest::qWaitFor([watched, visible] { return !watched || watched->isVisible() == visible; },
                           TestSupport::untilTheTestTimesOut)
           && !watched.isNull();
}

// Another window of the program is shown and, as X does once it has mapped
// it, the window system activates it only after the program has been through
// the show (offscreen activates a window at its show as well); true when it
// was activated and the widget then took the keyboard back.
inline bool takesTheKeyboardBackFromALaterWindow(const QWidget* widget)
{
    // The program may close it meanwhile.
    const QPointer<const QWidget> watched(widget);
    QWidget later;
    WindowActivations activations;
    later.installEventFilter(&activations);
    later.show();
    int activationsSoFar = -1;
    QTimer::singleShot(0, &later, [&] {
        activationsSoFar = activations.count;
        later.activateWindow();
    });
    return QTest::qWaitFor([&] { return activationsSoFar >= 0 && activations.count > activationsSoFar; },
                           TestSupport::untilTheTestTimesOut)
           && getsTheKeyboard(watched);
}
