#include "pointerhover.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

PointerHover::PointerHover(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool PointerHover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::Enter || event->type() == QEvent::Move) && !m_pending) {
        // After every widget the entry reached has taken its tint.
        m_pending = true;
        QTimer::singleShot(0, this, &PointerHover::follow);
    }
    return QObject::eventFilter(watched, event);
}

bool PointerHover::isStale() const
{
    const QPoint pointer = QCursor::pos();
    QList<QWidget*> widgets = m_window->findChildren<QWidget*>();
    widgets << m_window;
    for (const QWidget* widget : qAsConst(widgets)) {
        if (widget->underMouse() && (!widget->isVisible() || !widget->rect().contains(widget->mapFromGlobal(pointer))))
            return true;
    }
    return false;
}

void PointerHover::follow()
{
    m_pending = false;
    QWindow* window = m_window->windowHandle();
    // A pressed button or an open pop-up owns the pointer meanwhile.
    if (!window || !m_window->isVisible() || QApplication::mouseButtons() != Qt::NoButton
        || QApplication::activePopupWidget() || !isStale())
        return;
    // The window is left and, when the pointer is over it, entered again
    // where the pointer is: Qt then tints what is there now, and only that.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    const QPoint pointer = QCursor::pos();
    const QPoint local = m_window->mapFromGlobal(pointer);
    if (!m_window->rect().contains(local))
        return;
    QEnterEvent enter(local, local, pointer);
    QCoreApplication::sendEvent(window, &enter);
}
