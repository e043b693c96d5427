#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class FirstMoment;
class MainFormBase;
class QWidget;

// The one road of every window the program raises without the operator
// asking for it (the one-time password a request needs and the answers of
// its exchange, the gateway's errors and refusals, an operator held back,
// the provider update question): such a window never takes a key meant for
// a form or another application. Once the main window is up it waits while a
// form on the main window takes the operator's keys (any form but one that
// only shows a wait, which has nothing to type), while the operator types (a
// key pressed in the program less than the quiet time ago), while the
// operator works in another application (no window of the program has the
// keyboard) and while another window of the gate is open; then the windows
// waiting come one at a time, in the order they were raised, never inside
// the work of whoever raised them. The first window each of them brings up
// takes no key in its first moment (FirstMoment); one it opens in turn at
// the operator's own asking (the question before the password window
// closes) takes keys at once.
// Before the main window there is nothing to guard: a window comes at once.
class WindowGate : public QObject
{
    Q_OBJECT

public:
    // How long the gate stays shut after the operator's last key.
    static constexpr int DefaultQuietTime = 3000;
    // How long a window that came takes no key after the operator's last.
    static constexpr int DefaultFirstMoment = 1000;

    explicit WindowGate(QObject* parent = nullptr);
    ~WindowGate() override;

    // From now on the gate follows the forms of this window and the keys
    // typed in the program.
    void watch(MainFormBase* window);
    // Runs show() (which may run the window's own event loop until it is
    // answered) once the gate is open. The subject names what the window
    // speaks of (a payment, an error): a later window of a subject already
    // waiting takes the earlier one's place; one of the subject of the
    // window open comes to that window without waiting (the error window
    // takes the latest words, the open password window serves a new code).
    // Windows of other subjects each wait their turn.
    void pass(const QString& subject, std::function<void()> show);
    // Whether a window waits for the gate.
    bool holdsWindows() const;

    // The operator's pause the gate waits for after a key; its end, now,
    // as if that long had passed since the last key.
    void setQuietTime(int ms);
    void endQuietTime();
    // The first moment of the windows that come from now on; the end of
    // the moment of every window in it, now.
    void setFirstMoment(int ms);
    void endFirstMoment();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    void release();
    // The waiting window that may come now; -1 when none may.
    int nextToShow() const;
    void run(const Waiting& window);
    // Whether a widget shown is a window of its own the run raised.
    bool isRaisedWindow(const QWidget* widget) const;
    // Whether a window in its first moment holds this key event back.
    bool holdsKey(QObject* receiver, QEvent* event);

    QPointer<MainFormBase> m_window;
    QList<Waiting> m_waiting;
    QTimer m_quiet;
    QTimer m_release;
    int m_firstMoment = DefaultFirstMoment;
    QList<QPointer<FirstMoment>> m_moments;
    // The subject of the window the gate runs now, while it runs one.
    bool m_running = false;
    QString m_runningSubject;
    // The run waits for its window to show.
    bool m_awaitingArrival = false;
};
