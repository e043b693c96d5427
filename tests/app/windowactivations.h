#pragma once

#include <QEvent>
#include <QObject>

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
