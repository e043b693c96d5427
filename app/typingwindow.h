#pragma once

#include <QPointer>

class QWidget;

// Where the operator types while a window the program raised on its own
// waits for him: the window of the program he last had the keyboard in,
// learned from the windows activated, else, where the program cannot know it
// (he was in another application all the while), the window of the work.
// What he types goes to that window's field: the widget it gives the
// keyboard to when it is activated (the open form's field, the search).
class TypingWindow
{
public:
    explicit TypingWindow(QWidget* work);

    // A window of the program took the keyboard: he types there now.
    void learn(QWidget* window);
    // The window; null while neither is in sight.
    QWidget* window() const;
    // The widget of the window that takes his keys; null as window() is.
    QWidget* field() const;
    // Gives the window the keyboard.
    void giveTheKeyboard() const;

private:
    QPointer<QWidget> m_learned;
    QPointer<QWidget> m_work;
};
