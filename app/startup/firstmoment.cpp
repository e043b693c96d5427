/*
 * Keeps keys from a window until a single-shot timer, started again by each key press, runs out.
 * Key events arrive through holdsKey, which the owner of the program's event filter has to call;
 * the filter installed here only keeps the note in place when the window is resized. The note is
 * also the state: end() deletes it and clears the pointer, which isOver() tests.
 */
#include "firstmoment.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace {

// Enough to cover the row of a form's buttons and the margin under it.
constexpr int NoteLeastHeight = 80;

} // namespace

FirstMoment::FirstMoment(QWidget* window, int length)
    : QObject(window)
    , m_window(window)
{
    m_note = new QLabel(tr("Keys pressed now go nowhere: this window opened on its own. It takes keys once none "
                           "has been pressed for a second."),
                        window);
    m_note->setObjectName(QStringLiteral("firstMomentNote"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setStyleSheet(QStringLiteral("QLabel#firstMomentNote { background-color: rgba(40, 40, 40, 235); "
                                         "color: white; padding: 8px 24px; }"));
    placeNote();
    m_note->show();
    m_note->raise();
    window->installEventFilter(this);

    m_timer.setSingleShot(true);
    m_timer.setInterval(length);
    connect(&m_timer, &QTimer::timeout, this, &FirstMoment::end);
    m_timer.start();
}

bool FirstMoment::holdsKey(QObject* receiver, QEvent* event)
{
    if (isOver())
        return false;
    // Comes before the test of the receiver, so typing in another window prolongs the moment too.
    // With a length of 1000 ms, presses at 400 and 1100 ms end it at 2100 ms.
    if (event->type() == QEvent::KeyPress)
        m_timer.start();
    // The cast is valid only for widgets, hence the order of the tests. A field inside the window
    // counts as the window; another top-level window does not.
    if (!receiver->isWidgetType() || static_cast<QWidget*>(receiver)->window() != m_window)
        return false;
    // Accepted, a shortcut of the key is not tried either.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    return true;
}

bool FirstMoment::isOver() const
{
    return !m_note;
}

void FirstMoment::end()
{
    // The timer and outside callers may both get here; a second call must not touch the deleted
    // note.
    if (isOver())
        return;
    m_timer.stop();
    m_window->removeEventFilter(this);
    delete m_note;
    m_note = nullptr;
}

bool FirstMoment::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        placeNote();
    return QObject::eventFilter(watched, event);
}

void FirstMoment::placeNote()
{
    const int width = m_window->width();
    // A text that needs 50 pixels still gets 80, one that needs 120 gets 120. The note's top is
    // set so that it ends at the window's lower edge.
    const int height = qMax(m_note->heightForWidth(width), NoteLeastHeight);
    m_note->setGeometry(0, m_window->height() - height, width, height);
}
