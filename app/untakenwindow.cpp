#include "untakenwindow.h"

#include "keyboardoffer.h"

#include <forms/basewidget.h>

#include <QApplication>
#include <QDropEvent>
#include <QGestureEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// Enough to cover the row of a form's buttons and the margin under it.
constexpr int NoteLeastHeight = 80;

// What the operator does to a window: keys, input-method text, shortcuts,
// the mouse, the wheel, touch, pens, gestures, drops.
bool isInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethod:
    case QEvent::Shortcut:
    case QEvent::DragLeave:
        return true;
    default:
        return dynamic_cast<const QInputEvent*>(event) || dynamic_cast<const QDropEvent*>(event)
               || dynamic_cast<const QGestureEvent*>(event);
    }
}

bool isTakeKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == UntakenWindow::TakeKey && key->modifiers() == Qt::NoModifier;
}

} // namespace

QString UntakenWindow::takeKeyName()
{
    return QKeySequence(TakeKey).toString(QKeySequence::NativeText);
}

UntakenWindow::UntakenWindow(QWidget* window, const QString& purpose, QWidget* work)
    : QObject(window)
    , m_window(window)
    , m_typing(work)
{
    // Where the operator types now, while the program has the keyboard.
    followActivation(QApplication::activeWindow());

    m_note = new QLabel(tr("%1, press %2 or click the window.").arg(purpose, takeKeyName()), window);
    m_note->setObjectName(QStringLiteral("untakenNote"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    QFont font = m_note->font();
    font.setPointSizeF(font.pointSizeF() + 2);
    font.setBold(true);
    m_note->setFont(font);
    m_note->setStyleSheet(QStringLiteral("QLabel#untakenNote { background-color: rgba(40, 40, 40, 235); "
                                         "color: white; padding: 8px 24px; }"));
    placeNote();
    m_note->show();
    qApp->installEventFilter(this);
}

bool UntakenWindow::awaitsTheOperator(const QWidget* window)
{
    const auto* untaken = window->findChild<UntakenWindow*>(QString(), Qt::FindDirectChildrenOnly);
    // Its note goes once it is taken.
    return untaken && untaken->m_note;
}

QWidget* UntakenWindow::typingWindow() const
{
    return m_typing.window();
}

bool UntakenWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Before each show: the window manager forgets a hidden window's state.
    if (watched == m_window && event->type() == QEvent::Show)
        offerTheKeyboard(m_window, false);
    if (isTakeKey(event) && m_window->isVisible()) {
        take();
        return true;
    }
    if (isForTheWindow(watched) && isInput(event))
        return holdInput(event);
    // Over the window's foot, and over what the window carries.
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        placeNote();
    // Each widget of a window activated hears of it too: only the window counts.
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isWindow())
        followActivation(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

void UntakenWindow::followActivation(QWidget* activated)
{
    if (!activated)
        return;
    if (activated == m_window) {
        // Not the operator's doing: the window system's. However the
        // keyboard came, it goes where he types.
        m_typing.giveTheKeyboard();
    } else if (!awaitsTheOperator(activated)) {
        m_typing.learn(activated);
    }
}

bool UntakenWindow::isForTheWindow(QObject* receiver) const
{
    if (receiver->isWidgetType())
        return static_cast<QWidget*>(receiver)->window() == m_window;
    return receiver->isWindowType() && receiver == m_window->windowHandle();
}

bool UntakenWindow::holdInput(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressed = true;
        break;
    case QEvent::MouseButtonRelease:
        if (std::exchange(m_pressed, false))
            take();
        break;
    case QEvent::ShortcutOverride:
        // Accepted, no shortcut of the key is tried either.
        event->accept();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        passOn(event);
        break;
    default:
        break;
    }
    return true;
}

void UntakenWindow::passOn(QEvent* event)
{
    QWidget* target = m_typing.field();
    if (!target)
        return;
    if (event->type() == QEvent::InputMethod) {
        QInputMethodEvent copy(*static_cast<QInputMethodEvent*>(event));
        QCoreApplication::sendEvent(target, &copy);
        return;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                   key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(target, &copy);
}

void UntakenWindow::take()
{
    qApp->removeEventFilter(this);
    offerTheKeyboard(m_window, true);
    delete m_note;
    m_note = nullptr;
    emit taken();
    deleteLater();
}

void UntakenWindow::placeNote()
{
    const int width = m_window->width();
    int height = qMax(m_note->heightForWidth(width), NoteLeastHeight);
    // Every button at a form's foot, also those of a narrow form's column.
    if (const auto* form = m_window->findChild<BaseWidget*>(QString(), Qt::FindDirectChildrenOnly))
        height = qMax(height, form->footHeight());
    m_note->setGeometry(0, m_window->height() - height, width, height);
    m_note->raise();
}
