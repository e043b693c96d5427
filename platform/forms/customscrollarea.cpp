#include "customscrollarea.h"

#include "fieldview.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

// Moves the bar as little as brings the content's first..last into the room
// the area shows; where the room is smaller, their middle.
void bringIntoView(QScrollBar* bar, int first, int last, int room)
{
    int value = bar->value();
    if (last - first + 1 > room)
        value = (first + last + 1 - room) / 2;
    else if (last >= value + room)
        value = last - room + 1;
    else if (first < value)
        value = first;
    bar->setValue(value);
}

} // namespace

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
    // Its width, and the height of the row of a form it is the input of:
    // all of it where the area has room, else the input with what the row
    // shows under it (the remark on what was typed), else the input. Lower
    // than the input, the area shows its middle, where the typed line is.
    // (ensureWidgetVisible() would take a line edit's cursor alone, and
    // ensureVisible() may leave the last line out.)
    const QRect input(focused->mapTo(widget(), QPoint(0, 0)), focused->size());
    QRect shown = input;
    if (const FieldView* row = rowOf(focused)) {
        const QRect whole(row->mapTo(widget(), QPoint(0, 0)), row->size());
        const QRect inputDown(input.topLeft(), QPoint(input.right(), whole.bottom()));
        if (whole.height() <= viewport()->height())
            shown = whole;
        else if (inputDown.height() <= viewport()->height())
            shown = inputDown;
    }
    bringIntoView(horizontalScrollBar(), input.left(), input.right(), viewport()->width());
    bringIntoView(verticalScrollBar(), shown.top(), shown.bottom(), viewport()->height());
}

const FieldView* CustomScrollArea::rowOf(const QWidget* input) const
{
    for (const QWidget* parent = input->parentWidget(); parent && parent != widget();
         parent = parent->parentWidget()) {
        if (const auto* row = qobject_cast<const FieldView*>(parent))
            return row;
    }
    return nullptr;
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
