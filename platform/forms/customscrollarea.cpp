#include "customscrollarea.h"

#include <QEvent>
#include <QScrollBar>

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
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
