#include "customscrollarea.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

CustomScrollArea::CustomScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("CustomScrollArea"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The bar's place is always taken, so the viewport's width never follows
    // the bar: a content that wraps its words to the width cannot make the
    // bar come and go by its own height.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);
    // Hiding the bar in its place moves nothing.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &CustomScrollArea::showScrollBarWhenNeeded);
    showScrollBarWhenNeeded();
    // Enter and the program move the keyboard with setFocus(), which, unlike
    // Tab, does not scroll.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && widget() && widget()->isAncestorOf(now))
            showFocusWidget();
    });
}

CustomScrollArea::~CustomScrollArea() = default;

QSize CustomScrollArea::sizeHint() const
{
    const int frame = 2 * frameWidth();
    QSize size(frame + scrollBarRoom(), frame);
    if (const QWidget* content = widget())
        size += widgetResizable() ? content->sizeHint() : content->size();
    return size;
}

int CustomScrollArea::scrollBarRoom() const
{
    return verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
}

void CustomScrollArea::showScrollBarWhenNeeded()
{
    verticalScrollBar()->setVisible(verticalScrollBar()->maximum() > verticalScrollBar()->minimum());
}

QSize CustomScrollArea::minimumSizeHint() const
{
    const int bar = verticalScrollBar()->sizeHint().width();
    QSize size(bar * 3, bar * 3);
    if (const QWidget* content = widget())
        size.setWidth(qMax(size.width(), content->minimumSizeHint().width() + bar));
    return size;
}

bool CustomScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The size asked for follows the content: when the content's layout
    // changes, the form around the area is laid out anew.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        showFocusWidgetLater();
    }
    if (watched == widget() && event->type() == QEvent::Resize)
        showFocusWidgetLater();
    return QScrollArea::eventFilter(watched, event);
}

void CustomScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    showFocusWidget();
}

void CustomScrollArea::showFocusWidget()
{
    QWidget* focused = window()->focusWidget();
    if (!focused || !widget() || !widget()->isAncestorOf(focused) || !focused->isVisible())
        return;
    // All of it, with room for a caption above and a message below where the
    // area has it; its middle, where the typed line is, where the area is
    // lower than it. (ensureWidgetVisible() would take a line edit's cursor
    // alone.)
    const int roomAround = 50;
    const QPoint middle = focused->mapTo(widget(), focused->rect().center());
    ensureVisible(middle.x(), middle.y(), qMin(focused->width() / 2, viewport()->width() / 2),
                  qMin(focused->height() / 2 + roomAround, viewport()->height() / 2));
}

void CustomScrollArea::showFocusWidgetLater()
{
    if (m_showFocusPending)
        return;
    m_showFocusPending = true;
    QTimer::singleShot(0, this, [this] {
        m_showFocusPending = false;
        showFocusWidget();
    });
}
