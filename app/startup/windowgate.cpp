/*
 * Holds back the windows the program raises on its own while a form in the main window takes the
 * operator's keys. pass() queues a callback under its subject, and changes in the queue or the
 * forms start a timer whose release() runs the callbacks in turn; a callback shows its dialog
 * through exec(). Until watch() names a main window, pass() runs callbacks at once. The main
 * window is told how many windows still wait for the operator.
 */
#include "windowgate.h"

#include "mainformbase.h"
#include "popupwindowmanager.h"
#include "untakenwindow.h"

#include <forms/dialogwidget.h>

#include <algorithm>
#include <memory>
#include <utility>

WindowGate::WindowGate(QObject* parent)
    : QObject(parent)
{
    // With a zero interval, several changes in one turn of the event loop end in a single release,
    // run outside the code that caused them.
    m_release.setSingleShot(true);
    m_release.setInterval(0);
    connect(&m_release, &QTimer::timeout, this, &WindowGate::release);
}

void WindowGate::watch(MainFormBase* window)
{
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    connect(window, &MainFormBase::viewOpened, this, &WindowGate::followForms);
    connect(window, &MainFormBase::formsClosed, this, &WindowGate::releaseSoon);
    followForms();
    tellWaiting();
}

void WindowGate::pass(const QString& subject, std::function<void()> show)
{
    if (!m_window) {
        show();
        return;
    }
    bool replaced = false;
    // A replaced window keeps its place: with A and B waiting, a new A still comes before B.
    for (Waiting& waiting : m_waiting) {
        if (waiting.subject == subject) {
            waiting.show = std::move(show);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_waiting.append({subject, std::move(show)});
    tellWaiting();
    releaseSoon();
}

void WindowGate::withdraw(const QString& subject)
{
    const auto over = std::remove_if(m_waiting.begin(), m_waiting.end(),
                                     [&subject](const Waiting& waiting) { return waiting.subject == subject; });
    if (over == m_waiting.end())
        return;
    m_waiting.erase(over, m_waiting.end());
    tellWaiting();
}

void WindowGate::exec(DialogWidget* dialog, bool modal, const QString& purpose, int* result)
{
    // Only the first dialog opened by a released callback counts as raised on its own. Taking the
    // flag here lets dialogs opened from within that one go straight to execPopup().
    if (!std::exchange(m_awaitingArrival, false)) {
        PopupWindowManager::execPopup(dialog, modal, result);
        return;
    }
    ++m_untaken;
    tellWaiting();
    // settle is handed to the popup and also called after it returns; the shared flag lets only
    // the first call lower the count.
    const auto untaken = std::make_shared<bool>(true);
    const auto settle = [this, untaken] {
        if (!std::exchange(*untaken, false))
            return;
        --m_untaken;
        tellWaiting();
    };
    const QPointer<DialogWidget> outer = m_shown;
    m_shown = dialog;
    PopupWindowManager::execRaisedOnItsOwn(dialog, purpose, m_window ? m_window->todaysPayments() : nullptr, settle,
                                           result);
    m_shown = outer;
    settle();
}

bool WindowGate::isOpen() const
{
    return !m_window || (!m_running && !formTakesKeys());
}

bool WindowGate::holdsWindows() const
{
    return !m_waiting.isEmpty();
}

int WindowGate::windowsAwaitingTheOperator() const
{
    return m_waiting.size() + m_untaken;
}

bool WindowGate::formTakesKeys() const
{
    const QList<QWidget*> views = m_window ? m_window->views() : QList<QWidget*>();
    if (views.isEmpty())
        return false;
    const auto* form = qobject_cast<const BaseWidget*>(views.constLast());
    // A view that is no BaseWidget has no wait state to ask, so it counts as taking keys.
    return !form || !form->isWaitState();
}

void WindowGate::followForms()
{
    if (!m_window)
        return;
    // Goes over all views each time one opens, so the unique connections keep a form from being
    // joined twice.
    for (QWidget* view : m_window->views()) {
        if (auto* form = qobject_cast<BaseWidget*>(view)) {
            connect(form, &BaseWidget::waitStateChanged, this, &WindowGate::releaseSoon, Qt::UniqueConnection);
            connect(form, &QObject::destroyed, this, &WindowGate::releaseSoon, Qt::UniqueConnection);
        }
    }
    releaseSoon();
}

void WindowGate::releaseSoon()
{
    m_release.start();
}

void WindowGate::release()
{
    if (m_shown)
        PopupWindowManager::setPopupInSight(m_shown, !formTakesKeys());
    for (int next = nextToShow(); next >= 0; next = nextToShow()) {
        // Taken out before it runs, because the callback may run an event loop in which the queue
        // changes.
        const Waiting window = m_waiting.takeAt(next);
        tellWaiting();
        run(window);
    }
}

int WindowGate::nextToShow() const
{
    // The timer also fires while a dialog runs its event loop. Then only a window of the same
    // subject passes, to renew the open one: with A running and B, A waiting the answer is 1, with
    // B alone it is -1.
    if (m_running) {
        for (int i = 0; i < m_waiting.size(); ++i) {
            if (m_waiting.at(i).subject == m_runningSubject)
                return i;
        }
        return -1;
    }
    return !m_waiting.isEmpty() && isOpen() ? 0 : -1;
}

void WindowGate::run(const Waiting& window)
{
    // Runs can nest, so the outer state is put back afterwards; this also clears the arrival flag
    // when the callback opened no dialog.
    const bool outerRunning = std::exchange(m_running, true);
    const QString outerSubject = std::exchange(m_runningSubject, window.subject);
    const bool outerAwaiting = std::exchange(m_awaitingArrival, true);
    window.show();
    m_awaitingArrival = outerAwaiting;
    m_running = outerRunning;
    m_runningSubject = outerSubject;
}

void WindowGate::tellWaiting()
{
    if (m_window)
        m_window->setWindowsAwaitingTheOperator(windowsAwaitingTheOperator(), UntakenWindow::takeKeyName());
}
