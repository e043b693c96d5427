#pragma once

#include "typingwindow.h"

#include <QObject>

class QEvent;
class QLabel;
class QWidget;

// A window the program raised on its own, until the operator takes it by an
// act of his own: a click on it, or the key it names pressed anywhere in the
// program while the window is in sight. Until then the window manager is not
// offered it (offerTheKeyboard): it never gives it the keyboard, nor lists it
// on Alt+Tab. No input acts on it: keys and input-method text go on to the
// field where the operator types (TypingWindow), shortcuts are not tried,
// clicks, the wheel and the rest go nowhere, and when the window system makes
// it the active window all the same, the keyboard goes back where the
// operator types. A note over its foot, where its buttons are, names the key.
// What happens meanwhile (its words told again, another window shown, the
// operator back from another application) changes nothing of this. No time
// counts: the operator's pauses decide nothing. Lives as long as the window
// until it is taken: then it says so and goes.
class UntakenWindow : public QObject
{
    Q_OBJECT

public:
    // The key that takes the window; no form, the search, the cash box or
    // the settings use it.
    static constexpr int TakeKey = Qt::Key_F2;
    // The key's name, as the operator reads it on the keyboard.
    static QString takeKeyName();

    // purpose says what the operator takes the window for ("To enter the
    // password"): the note reads "<purpose>, press F2 or click the window."
    // work is the window of the work, where the operator types when the
    // program cannot know where (TypingWindow).
    UntakenWindow(QWidget* window, const QString& purpose, QWidget* work);

    // The window where the operator types, which the keyboard goes back to
    // once the window taken is done; null while none is in sight.
    QWidget* typingWindow() const;

signals:
    // The operator took the window; the object is deleted later.
    void taken();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the window waits for the operator to take it.
    static bool awaitsTheOperator(const QWidget* window);
    // Whether the event is addressed to the window or a widget in it.
    bool isForTheWindow(QObject* receiver) const;
    // What an input event addressed to the window does meanwhile; true when
    // it is to go no further.
    bool holdInput(QEvent* event);
    // What a window activated says of where the operator types.
    void followActivation(QWidget* activated);
    // Sends a key or input-method event on to the field the operator types in.
    void passOn(QEvent* event);
    void take();
    void placeNote();

    QWidget* m_window = nullptr;
    QLabel* m_note = nullptr;
    // Where keys meant for the operator go.
    TypingWindow m_typing;
    // A press on the window held: its release takes it.
    bool m_pressed = false;
};
