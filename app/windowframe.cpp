#include "windowframe.h"

#include "untakenwindow.h"

#include <forms/basewidget.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <utility>

namespace {

const int closeButtonDelayMs = 100;

// Tells its frame, once per pass of the event loop, that a watched widget
// moved or changed size: a window dragged or resized sends many of these.
class MoveWatch : public QObject
{
public:
    MoveWatch(QObject* frame, std::function<void()> moved)
        : QObject(frame)
        , m_moved(std::move(moved))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize) && !std::exchange(m_pending, true)) {
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                m_moved();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_moved;
    bool m_pending = false;
};

QRect availableArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

WindowFrame::WindowFrame(bool modal, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::FramelessWindowHint);
    if (modal)
        setWindowModality(Qt::ApplicationModal);

    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setLayout(m_layout);
}

void WindowFrame::waitForTheOperator(const QString& purpose, QWidget* place)
{
    m_raisedOnItsOwn = true;
    m_place = place;
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A dialog of the window of the work, which the window manager keeps
    // above it, also once the operator clicks into that window, and under
    // another application he turns to.
    QWidget* work = place ? place->window() : nullptr;
    if (work && work->windowHandle()) {
        setWindowFlag(Qt::Dialog);
        create();
        windowHandle()->setTransientParent(work->windowHandle());
    }
    if (place) {
        auto* watch = new MoveWatch(this, [this] { followPlace(); });
        place->installEventFilter(watch);
        if (work)
            work->installEventFilter(watch);
    }
    m_untaken = new UntakenWindow(this, purpose, work);
    connect(m_untaken, &UntakenWindow::taken, this, &WindowFrame::onTaken);
}

bool WindowFrame::awaitsTheOperator() const
{
    return m_untaken;
}

void WindowFrame::setInSight(bool inSight)
{
    if (!m_attachedWidget || inSight == isVisible())
        return;
    const QRect place = geometry();
    setVisible(inSight);
    if (!inSight)
        return;
    stayUnderAnotherApplication();
    setGeometry(place);
    // What it was told meanwhile, and where its place went meanwhile.
    fitToWidget();
    followPlace();
}

void WindowFrame::onTaken()
{
    // Where the operator typed, also when the frame itself had the keyboard
    // or another application had it: it goes back there.
    m_keyboardBefore = m_untaken->typingWindow();
    // It goes once it has said so.
    m_untaken.clear();
    if (m_attachedWidget && !m_attachedWidget->isAncestorOf(focusWidget()))
        m_attachedWidget->setFocus(Qt::OtherFocusReason);
    activate();
    emit taken();
}

void WindowFrame::attachWidget(QWidget* widget)
{
    detachWidget();
    if (!widget)
        return;

    const QRect area = availableArea();
    if (area.isValid()) {
        widget->setMaximumHeight(area.height());
        widget->setMaximumWidth(area.width());
    }
    if (m_raisedOnItsOwn)
        narrowToTheCard(widget);
    m_layout->addWidget(widget, 0, Qt::AlignTop);
    m_attachedWidget = widget;
    widget->installEventFilter(this);

    // A modal window open would take every click meant for this one.
    if (!isVisible() && !m_raisedOnItsOwn && QApplication::activeModalWidget())
        setWindowModality(Qt::ApplicationModal);
    show();
    stayUnderAnotherApplication();
    // A widget added to a shown frame would appear only on a later pass of the
    // event loop: show it and fit the frame to it now, so the centre is right.
    if (!(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        widget->show();
    fitAndPlace();
    // The keyboard goes to the widget as a view stack gives it: a form
    // passes it on to its first empty field.
    widget->setFocus(Qt::OtherFocusReason);
    takeKeyboard();
}

void WindowFrame::present()
{
    if (!m_attachedWidget || !isVisible())
        return;
    // A frame raised on its own stays where the operator sees it, or put it.
    if (m_raisedOnItsOwn)
        fitToWidget();
    else
        fitAndPlace();
    raise();
    if (!m_attachedWidget->isAncestorOf(focusWidget()))
        m_attachedWidget->setFocus(Qt::OtherFocusReason);
    if (QApplication::activeWindow())
        takeKeyboard();
}

QWidget* WindowFrame::attachedWidget() const
{
    return m_attachedWidget;
}

void WindowFrame::closeFrame()
{
    const QWidget* active = QApplication::activeWindow();
    // A frame still waiting for the operator never had the keyboard; one
    // that asked for it has it, though the window system may not have said
    // so yet. One that had it and lost it to another application has it no
    // more.
    const bool hadKeyboard = isVisible() && !m_untaken
                             && (active == this || (m_askedForKeyboard && (!active || active == m_keyboardBefore)));
    if (m_keptAbove) {
        qApp->removeEventFilter(this);
        m_keptAbove = false;
    }
    detachWidget();
    close();
    if (hadKeyboard && m_keyboardBefore && m_keyboardBefore->isVisible())
        m_keyboardBefore->activateWindow();
}

void WindowFrame::keepAbove()
{
    if (m_keptAbove)
        return;
    m_keptAbove = true;
    // Every window shown while the frame is open passes here.
    qApp->installEventFilter(this);
    // The operator turning to another window keeps the keyboard there; the
    // frame only stays in sight.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && (!old || old->window() != now->window()) && isVisible() && staysAbove(now->window()))
            raise();
    });
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (m_keptAbove && watched->isWidgetType())
        followWindow(static_cast<QWidget*>(watched), event);
    if (m_attachedWidget && watched == m_attachedWidget) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const QPoint offset = static_cast<QMouseEvent*>(event)->globalPos() - pos();
            m_dragOffsetX = offset.x();
            m_dragOffsetY = offset.y();
            break;
        }
        case QEvent::MouseMove: {
            const auto* mouseEvent = static_cast<QMouseEvent*>(event);
            const QPoint to = mouseEvent->globalPos() - QPoint(m_dragOffsetX, m_dragOffsetY);
            if ((mouseEvent->buttons() & Qt::LeftButton) && to != pos()) {
                move(to);
                m_movedByOperator = true;
            }
            break;
        }
        case QEvent::Close:
            emit closeRequired();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WindowFrame::followWindow(QWidget* widget, const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (widget->isWindow() && staysAbove(widget)) {
            m_shownLater.removeAll(nullptr);
            if (!m_shownLater.contains(widget))
                m_shownLater.append(widget);
            // After the window's own show has gone through.
            QTimer::singleShot(0, this, &WindowFrame::comeBackAbove);
        }
        break;
    case QEvent::WindowActivate:
        // X activates a window only once it has mapped it, well after its
        // show; a window manager may activate it later still.
        if (m_shownLater.contains(widget)) {
            QTimer::singleShot(0, this, [this, later = QPointer<QWidget>(widget)] {
                if (later && m_shownLater.contains(later))
                    comeBackAbove();
            });
        }
        break;
    case QEvent::MouseButtonPress:
        // The operator turns to the window: it keeps the keyboard, also when
        // its activation, just before the click, brought the frame back.
        if (event->spontaneous() && m_shownLater.removeAll(widget->window()) > 0)
            widget->window()->activateWindow();
        break;
    case QEvent::Hide:
        m_shownLater.removeAll(widget);
        break;
    default:
        break;
    }
}

void WindowFrame::closeEvent(QCloseEvent* event)
{
    if (!m_attachedWidget) {
        event->accept();
        return;
    }
    // The form decides whether it may close, as if its close button was pressed.
    event->ignore();
    if (auto* form = qobject_cast<BaseWidget*>(m_attachedWidget))
        QTimer::singleShot(closeButtonDelayMs, form, &BaseWidget::closeButtonClicked);
}

void WindowFrame::detachWidget()
{
    if (!m_attachedWidget)
        return;
    QWidget* widget = m_attachedWidget;
    m_attachedWidget = nullptr;
    widget->removeEventFilter(this);
    // A form taken away stops waiting: its time-out must not reach the
    // process for a form no longer shown.
    auto* form = qobject_cast<BaseWidget*>(widget);
    if (form && form->isWaitTimeoutPending())
        form->setWaitState(false, 0);
    // Out of the layout at once, so the frame fits the next widget.
    m_layout->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

void WindowFrame::takeKeyboard()
{
    if (!m_raisedOnItsOwn)
        activate();
}

void WindowFrame::activate()
{
    if (!isVisible())
        return;
    QWidget* active = QApplication::activeWindow();
    // The keyboard goes back where the operator was, not to a window the
    // program showed meanwhile.
    if (active && active != this && !m_shownLater.contains(active))
        m_keyboardBefore = active;
    // Nothing to wait for when the frame has it already.
    m_askedForKeyboard = active != this;
    activateWindow();
}

void WindowFrame::comeBackAbove()
{
    raise();
    if (QApplication::activeWindow())
        takeKeyboard();
}

bool WindowFrame::staysAbove(const QWidget* window) const
{
    if (!window || window == this || !window->isVisible() || window->isModal())
        return false;
    // Menus, completions and tool tips come and go over it.
    if (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog)
        return false;
    // The later of two frames kept above is the one on top.
    const auto* frame = qobject_cast<const WindowFrame*>(window);
    return !frame || !frame->m_keptAbove;
}

void WindowFrame::fitToWidget()
{
    m_fitPending = true;
    fit();
}

bool WindowFrame::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        m_askedForKeyboard = false;
    const bool handled = QWidget::event(event);
    // The frame's layout has taken in what its widget says now. A frame
    // raised on its own is told again at any time, while it waits: it
    // follows each time.
    if (event->type() == QEvent::LayoutRequest && (std::exchange(m_fitPending, false) || m_raisedOnItsOwn))
        fit();
    return handled;
}

void WindowFrame::fit()
{
    if (!m_attachedWidget || !isVisible())
        return;
    m_layout->activate();
    const int foot = geometry().bottom();
    // Words that wrap take the height of their lines at that width.
    const QSize hint = sizeHint();
    resize(hint.width(), hasHeightForWidth() ? qMax(hint.height(), heightForWidth(hint.width())) : hint.height());
    // A card keeps its foot where it stands: it grows upwards, over the list.
    if (m_raisedOnItsOwn)
        move(x(), foot - height() + 1);
    keepOnScreen();
}

void WindowFrame::fitAndPlace()
{
    fit();
    if (m_raisedOnItsOwn)
        placeAsCard();
    else
        centreOnScreen();
}

QRect WindowFrame::cardPlace() const
{
    if (!m_place || !m_place->window()->isVisible())
        return QRect();
    return QRect(m_place->mapToGlobal(QPoint(0, 0)), m_place->size());
}

void WindowFrame::narrowToTheCard(QWidget* widget)
{
    const QRect place = cardPlace();
    if (!place.isValid())
        return;
    if (auto* form = qobject_cast<BaseWidget*>(widget))
        form->narrowTo(place.width());
    else
        widget->setFixedWidth(place.width());
}

void WindowFrame::placeAsCard()
{
    const QRect place = cardPlace();
    QRect frame = geometry();
    frame.moveBottomRight(place.isValid() ? place.bottomRight() : availableArea().bottomRight());
    setGeometry(frame);
    keepOnScreen();
}

void WindowFrame::followPlace()
{
    const QRect place = cardPlace();
    if (!m_raisedOnItsOwn || m_movedByOperator || !m_attachedWidget || !isVisible() || !place.isValid())
        return;
    // The form was laid out narrow when attached; only its width follows.
    m_attachedWidget->setFixedWidth(place.width());
    fitAndPlace();
}

void WindowFrame::stayUnderAnotherApplication()
{
    // A window shown comes on top of every other; one the operator may not
    // click into meaning the application he works in goes under it again,
    // and comes back above the window of the work with it.
    if (m_raisedOnItsOwn && !QApplication::activeWindow())
        lower();
}

void WindowFrame::keepOnScreen()
{
    const QRect area = availableArea();
    if (!area.isValid())
        return;
    QRect frame = geometry();
    frame.moveRight(qMin(frame.right(), area.right()));
    frame.moveBottom(qMin(frame.bottom(), area.bottom()));
    frame.moveLeft(qMax(frame.left(), area.left()));
    frame.moveTop(qMax(frame.top(), area.top()));
    if (frame != geometry())
        setGeometry(frame);
}

void WindowFrame::centreOnScreen()
{
    const QRect area = availableArea();
    if (!area.isValid())
        return;
    QRect frame = geometry();
    frame.moveCenter(area.center());
    setGeometry(frame);
}
