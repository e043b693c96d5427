#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class DialogWidget;
class MainFormBase;

// The one road of every window the program raises without the operator
// asking for it (the one-time password a request needs and the answers of
// its exchange, the gateway's errors and refusals, an operator held back,
// the provider update question). Once the main window is up such a window
// waits while a form on the main window takes the operator's keys (any form
// but one that only shows a wait, which has nothing to type) and while
// another window of the gate is open; then the windows waiting come one at
// a time, in the order they were raised, never inside the work of whoever
// raised them. Each comes as a card at the foot of the main window's list of
// today's payments, covering its last rows and nothing the operator works
// with (the tiles, the search, a form's fields), and never takes the
// keyboard or acts on any input until the operator takes it by an act of his
// own (UntakenWindow: a click on it, or the key its note names); meanwhile
// every key stays where the operator types, and the main window's notice
// counts the windows that wait for him, at the gate or shown. While a form
// takes the operator's keys the window shown is out of sight, back once the
// form is done. One it opens in turn at the operator's own asking (the
// question before the password window closes) takes keys at once.
// Before the main window there is nothing to guard: a window comes at once,
// the answer to the sign-in the operator asked for.
class WindowGate : public QObject
{
    Q_OBJECT

public:
    explicit WindowGate(QObject* parent = nullptr);

    // From now on the gate follows the forms of this window, and its notice
    // counts the windows waiting for the operator.
    void watch(MainFormBase* window);
    // Runs show() (which may run the window's own event loop until it is
    // answered) once the gate is open. The subject names what the window
    // speaks of (a payment, an error): a later window of a subject already
    // waiting takes the earlier one's place; one of the subject of the
    // window open comes to that window without waiting (the error window
    // takes the latest words, the open password window serves a new code).
    // Windows of other subjects each wait their turn.
    void pass(const QString& subject, std::function<void()> show);
    // What the window of that subject waiting for the gate spoke of is over:
    // it goes without coming.
    void withdraw(const QString& subject);
    // Runs the dialog in a pop-up frame until it ends. The first window that
    // the window passing the gate brings up is raised on its own: it waits
    // for the operator, its note saying what he takes it for (purpose), and
    // is never modal. Any other comes as asked, modal or not, with the
    // keyboard.
    void exec(DialogWidget* dialog, bool modal, const QString& purpose, int* result);
    // Whether a window waits for the gate.
    bool holdsWindows() const;
    // The windows that wait for the operator: at the gate, or shown and not
    // taken yet.
    int windowsAwaitingTheOperator() const;

private:
    struct Waiting
    {
        QString subject;
        std::function<void()> show;
    };

    // Whether a window raised now would come.
    bool isOpen() const;
    // Whether the top form on the main window takes the operator's keys.
    bool formTakesKeys() const;
    // The gate learns when the forms laid on the window turn to a wait or go.
    void followForms();
    void releaseSoon();
    // The window shown keeps out of the sight of a form that takes keys, and
    // the windows waiting come that may.
    void release();
    // The waiting window that may come now; -1 when none may.
    int nextToShow() const;
    void run(const Waiting& window);
    // The main window's notice of the windows waiting for the operator.
    void tellWaiting();

    QPointer<MainFormBase> m_window;
    QList<Waiting> m_waiting;
    QTimer m_release;
    // The subject of the window the gate runs now, while it runs one.
    bool m_running = false;
    QString m_runningSubject;
    // The run has not brought up its window yet.
    bool m_awaitingArrival = false;
    // Windows shown that the operator has not taken yet.
    int m_untaken = 0;
    // The window the gate's run brought up, while it is open.
    QPointer<DialogWidget> m_shown;
};
