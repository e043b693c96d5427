#include "windowgate.h"

#include "firstmoment.h"
#include "mainformbase.h"

#include <forms/basewidget.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

WindowGate::WindowGate(QObject* parent)
    : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(DefaultQuietTime);
    connect(&m_quiet, &QTimer::timeout, this, &WindowGate::release);
    m_release.setSingleShot(true);
    m_release.setInterval(0);
    connect(&m_release, &QTimer::timeout, this, &WindowGate::release);
}

WindowGate::~WindowGate()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void WindowGate::watch(MainFormBase* window)
{
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    connect(window, &MainFormBase::viewOpened, this, &WindowGate::followForms);
    connect(window, &MainFormBase::formsClosed, this, &WindowGate::releaseSoon);
    QCoreApplication::instance()->removeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
    followForms();
}

void WindowGate::pass(const QString& subject, std::function<void()> show)
{
    if (!m_window) {
        show();
        return;
    }
    bool replaced = false;
    for (Waiting& waiting : m_waiting) {
        if (waiting.subject == subject) {
            waiting.show = std::move(show);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_waiting.append({subject, std::move(show)});
    releaseSoon();
}

bool WindowGate::isOpen() const
{
    if (!m_window)
        return true;
    // No window of the program has the keyboard: the operator works in
    // another application, and the window waits for the operator's return.
    return !m_running && !m_quiet.isActive() && !formTakesKeys() && QApplication::activeWindow();
}

bool WindowGate::holdsWindows() const
{
    return !m_waiting.isEmpty();
}

void WindowGate::setQuietTime(int ms)
{
    m_quiet.setInterval(ms);
}

void WindowGate::endQuietTime()
{
    m_quiet.stop();
    releaseSoon();
}

void WindowGate::setFirstMoment(int ms)
{
    m_firstMoment = ms;
}

void WindowGate::endFirstMoment()
{
    for (const QPointer<FirstMoment>& moment : qAsConst(m_moments)) {
        if (moment)
            moment->end();
    }
    m_moments.clear();
}

bool WindowGate::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_window || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        m_quiet.start();
        return holdsKey(watched, event);
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return holdsKey(watched, event);
    case QEvent::Show:
        if (m_awaitingArrival && isRaisedWindow(static_cast<QWidget*>(watched))) {
            m_awaitingArrival = false;
            m_moments.append(new FirstMoment(static_cast<QWidget*>(watched), m_firstMoment));
        }
        break;
    case QEvent::WindowActivate:
        // The operator may be back from another application.
        releaseSoon();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool WindowGate::holdsKey(QObject* receiver, QEvent* event)
{
    bool held = false;
    for (auto moment = m_moments.begin(); moment != m_moments.end();) {
        if (!*moment || (*moment)->isOver()) {
            moment = m_moments.erase(moment);
            continue;
        }
        held = (*moment)->holdsKey(receiver, event) || held;
        ++moment;
    }
    return held;
}

bool WindowGate::isRaisedWindow(const QWidget* widget) const
{
    return widget->isWindow() && widget != m_window
           && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog);
}

bool WindowGate::formTakesKeys() const
{
    const QList<QWidget*> views = m_window ? m_window->views() : QList<QWidget*>();
    if (views.isEmpty())
        return false;
    const auto* form = qobject_cast<const BaseWidget*>(views.constLast());
    return !form || !form->isWaitState();
}

void WindowGate::followForms()
{
    if (!m_window)
        return;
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
    if (!m_waiting.isEmpty())
        m_release.start();
}

void WindowGate::release()
{
    for (int next = nextToShow(); next >= 0; next = nextToShow())
        run(m_waiting.takeAt(next));
}

int WindowGate::nextToShow() const
{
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
    const bool outerRunning = std::exchange(m_running, true);
    const QString outerSubject = std::exchange(m_runningSubject, window.subject);
    const bool outerAwaiting = std::exchange(m_awaitingArrival, true);
    window.show();
    m_awaitingArrival = outerAwaiting;
    m_running = outerRunning;
    m_runningSubject = outerSubject;
}
