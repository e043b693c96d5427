#include "customscrollarea.h"

#include <QEvent>
#include <QScrollBar>

CustomScrollArea::CustomScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("CustomScrollArea"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // The room of the vertical scroll bar is kept while the bar is hidden: the
    // content keeps its width, and its fields their places, when the bar comes.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &CustomScrollArea::reserveScrollBarRoom);
    reserveScrollBarRoom();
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
    return verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded ? verticalScrollBar()->sizeHint().width() : 0;
}

void CustomScrollArea::reserveScrollBarRoom()
{
    const bool barShown = verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
    setViewportMargins(0, 0, barShown ? 0 : scrollBarRoom(), 0);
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
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
