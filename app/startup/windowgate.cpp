#include "windowgate.h"

#include "mainformbase.h"

#include <forms/basewidget.h>

#include <QCoreApplication>
#include <QEvent>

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

void WindowGate::pass(Kind kind, std::function<void()> show)
{
    if (!m_window) {
        show();
        return;
    }
    bool replaced = false;
    for (Waiting& waiting : m_waiting) {
        if (waiting.kind == kind) {
            waiting.show = std::move(show);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_waiting.append({kind, std::move(show)});
    releaseSoon();
}

bool WindowGate::isOpen() const
{
    return !m_window || (!m_running && !m_quiet.isActive() && !formTakesKeys());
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

bool WindowGate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_window && watched->isWidgetType())
        m_quiet.start();
    return QObject::eventFilter(watched, event);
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
            if (m_waiting.at(i).kind == m_runningKind)
                return i;
        }
        return -1;
    }
    return !m_waiting.isEmpty() && isOpen() ? 0 : -1;
}

void WindowGate::run(const Waiting& window)
{
    const bool outerRunning = std::exchange(m_running, true);
    const Kind outerKind = std::exchange(m_runningKind, window.kind);
    window.show();
    m_running = outerRunning;
    m_runningKind = outerKind;
}
