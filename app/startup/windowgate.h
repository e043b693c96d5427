#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class MainFormBase;

// The one road of every window the program raises without the operator
// asking for it (the one-time password a request needs and the answers of
// its exchange, the gateway's errors and refusals, an operator held back,
// the provider update question): such a window never takes a key meant for
// a form. Once the main window is up it waits while a form on the main
// window takes the operator's keys (any form but one that only shows a
// wait, which has nothing to type), while the operator types (a key pressed
// in the program less than the quiet time ago) and while another window of
// the gate is open; then the windows waiting come one at a time, in the
// order they were raised, never inside the work of whoever raised them.
// Before the main window there is nothing to guard: a window comes at once.
class WindowGate : public QObject
{
    Q_OBJECT

public:
    // What a window speaks of. A later window of a kind already waiting
    // takes the earlier one's place; one of the kind open comes to the
    // window open without waiting (the error window takes the latest words,
    // the open password window serves a new code).
    enum class Kind { OneTimeCode, Message };

    // How long the gate stays shut after the operator's last key.
    static constexpr int DefaultQuietTime = 3000;

    explicit WindowGate(QObject* parent = nullptr);
    ~WindowGate() override;

    // From now on the gate follows the forms of this window and the keys
    // typed in the program.
    void watch(MainFormBase* window);
    // Runs show() (which may run the window's own event loop until it is
    // answered) once the gate is open.
    void pass(Kind kind, std::function<void()> show);
    // Whether a window waits for the gate.
    bool holdsWindows() const;

    // The operator's pause the gate waits for after a key; its end, now,
    // as if that long had passed since the last key.
    void setQuietTime(int ms);
    void endQuietTime();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Waiting
    {
        Kind kind;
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

    QPointer<MainFormBase> m_window;
    QList<Waiting> m_waiting;
    QTimer m_quiet;
    QTimer m_release;
    // The kind of the window the gate runs now, while it runs one.
    bool m_running = false;
    Kind m_runningKind = Kind::Message;
};
