#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTest>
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

// The widget's window is the active one and the keyboard is in the widget.
inline bool hasTheKeyboard(const QWidget* widget)
{
    const QWidget* focused = QApplication::focusWidget();
    return QApplication::activeWindow() == widget->window() && focused && widget->isAncestorOf(focused);
}

// Another window of the program is shown and takes the keyboard; true when
// it did and the widget then took the keyboard back.
inline bool takesTheKeyboardBackFromALaterWindow(const QWidget* widget)
{
    QWidget later;
    WindowActivations activations;
    later.installEventFilter(&activations);
    later.show();
    later.activateWindow();
    return QTest::qWaitFor([&] { return activations.count > 0; })
           && QTest::qWaitFor([widget] { return hasTheKeyboard(widget); });
}
