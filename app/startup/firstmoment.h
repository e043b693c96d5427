#pragma once

#include <QObject>
#include <QTimer>

class QEvent;
class QLabel;
class QWidget;

// The first moment of a window raised on its own, when the operator may
// still be typing for another window and has not seen this one: it lasts
// until no key has been pressed in the program for its length since the
// window came. Meanwhile a key sent to the window goes nowhere, and a note
// over the window's foot, where its buttons are, says that the window waits
// for the operator; a click on the note goes nowhere either. Lives as long as
// its window.
class FirstMoment : public QObject
{
    Q_OBJECT

public:
    FirstMoment(QWidget* window, int length);

    // A key event of the program, before it reaches its receiver: a key
    // pressed anywhere starts the moment again. True when the event goes to
    // the window during the moment: it is to go nowhere.
    bool holdsKey(QObject* receiver, QEvent* event);
    bool isOver() const;
    // Over now, as if its length had passed since the last key.
    void end();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeNote();

    QWidget* m_window = nullptr;
    QLabel* m_note = nullptr;
    QTimer m_timer;
};
