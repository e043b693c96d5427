#pragma once

#include <QApplication>
#include <QList>
#include <QWidget>

// The help windows the "?" of the program's forms made, shown or not.
inline QList<QWidget*> helpWindows()
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("HelpViewerWindow"))
            windows << widget;
    }
    return windows;
}

// The help window on the screen, if there is one.
inline QWidget* shownHelpWindow()
{
    for (QWidget* window : helpWindows()) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}
