/*
 * Keeps an ordered stack of child widgets and shows the last live one. Removals run through
 * take(), which cuts the widget's event filter and signal, then dispose(), which hides it and
 * deletes it later; showTop() places, shows and focuses the new top. Entries hold guarded pointers
 * that turn null when a widget is deleted elsewhere, so the public methods that change the stack
 * call dropDeleted() before they index it. Nothing here calls show() on the layer itself, so that
 * is left to the caller.
 */
#include "transparentwidget.h"

#include "basewidget.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace {
constexpr int Margin = 20;
}

TransparentWidget::TransparentWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TransparentWidget"));
}

TransparentWidget::~TransparentWidget()
{
    // The base destructor deletes the child widgets after m_stack is gone, so their destroyed
    // signals must not reach the slot any more.
    for (const Entry& entry : qAsConst(m_stack)) {
        if (entry.widget)
            disconnect(entry.widget, nullptr, this, nullptr);
    }
}

void TransparentWidget::setBg(const QPixmap& background)
{
    m_background = background;
    update();
}

QPixmap TransparentWidget::bg() const { return m_background; }

void TransparentWidget::addToStack(QWidget* widget, Qt::Alignment alignment)
{
    if (!widget)
        return;
    dropDeleted();
    // A widget already on the stack moves to the top: only its entry goes, without dispose(), so
    // it is not deleted.
    const int existing = indexOf(widget);
    if (existing >= 0)
        m_stack.removeAt(existing);
    if (QWidget* covered = topWidget())
        covered->hide();

    if (widget->parentWidget() != this)
        widget->setParent(this);
    widget->removeEventFilter(this);
    widget->installEventFilter(this);
    // A widget moved within the stack is still connected from before; the unique connection keeps
    // it from being connected twice.
    connect(widget, &QObject::destroyed, this, &TransparentWidget::onStackedWidgetDestroyed,
            Qt::UniqueConnection);
    m_stack.append({widget, alignment});
    showTop();
}

void TransparentWidget::replaceTopInStack(QWidget* widget, Qt::Alignment alignment)
{
    dropDeleted();
    if (!widget)
        return;
    if (m_stack.isEmpty()) {
        addToStack(widget, alignment);
        return;
    }
    // The widget must not pass through dispose() here, or the form just handed in would be
    // deleted.
    if (m_stack.last().widget == widget) {
        m_stack.last().alignment = alignment;
        placeTop();
        return;
    }
    QWidget* old = m_stack.last().widget;
    take(m_stack.size() - 1);
    dispose(old);
    addToStack(widget, alignment);
}

void TransparentWidget::removeFromStack(QWidget* widget)
{
    dropDeleted();
    const int index = indexOf(widget);
    if (index < 0)
        return;
    // Read before take() shortens the stack. Removing a covered widget leaves the top one's place
    // and focus alone.
    const bool wasTop = index == m_stack.size() - 1;
    take(index);
    dispose(widget);
    if (m_stack.isEmpty())
        hide();
    else if (wasTop)
        showTop();
}

void TransparentWidget::clearStack()
{
    dropDeleted();
    while (!m_stack.isEmpty()) {
        QWidget* widget = m_stack.last().widget;
        take(m_stack.size() - 1);
        dispose(widget);
    }
    hide();
}

int TransparentWidget::stackSize() const
{
    int size = 0;
    for (const Entry& entry : m_stack)
        size += entry.widget ? 1 : 0;
    return size;
}

QWidget* TransparentWidget::topWidget() const
{
    for (int i = m_stack.size() - 1; i >= 0; --i) {
        if (m_stack.at(i).widget)
            return m_stack.at(i).widget;
    }
    return nullptr;
}

QList<QWidget*> TransparentWidget::stackWidgets() const
{
    QList<QWidget*> widgets;
    for (const Entry& entry : m_stack) {
        if (entry.widget)
            widgets.append(entry.widget);
    }
    return widgets;
}

void TransparentWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_background.isNull())
        painter.drawPixmap(rect(), m_background);
    // Alpha 90 of 255 darkens the layer by about 35 percent, with or without a picture.
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

void TransparentWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTop();
}

bool TransparentWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A form that grows or shrinks as it is used (a hint comes or goes)
    // keeps its top edge: its fields stay under the pointer.
    if (event->type() == QEvent::LayoutRequest && watched == topWidget())
        placeTop(KeepTopEdge);
    return QWidget::eventFilter(watched, event);
}

int TransparentWidget::indexOf(const QWidget* widget) const
{
    if (!widget)
        return -1;
    for (int i = 0; i < m_stack.size(); ++i) {
        if (m_stack.at(i).widget == widget)
            return i;
    }
    return -1;
}

void TransparentWidget::take(int index)
{
    if (QWidget* widget = m_stack.at(index).widget) {
        widget->removeEventFilter(this);
        disconnect(widget, &QObject::destroyed, this, &TransparentWidget::onStackedWidgetDestroyed);
    }
    m_stack.removeAt(index);
}

void TransparentWidget::dispose(QWidget* widget)
{
    if (!widget)
        return;
    // A form that leaves the stack stops waiting at once; it is deleted
    // later because the caller may be inside one of its signals.
    if (auto* form = qobject_cast<BaseWidget*>(widget))
        form->cancelWaitTimeout();
    widget->removeEventFilter(this);
    widget->hide();
    widget->deleteLater();
}

void TransparentWidget::showTop()
{
    QWidget* top = topWidget();
    if (!top)
        return;
    placeTop();
    top->show();
    top->raise();
    top->setFocus(Qt::OtherFocusReason);
}

void TransparentWidget::placeTop(Placing placing)
{
    QWidget* top = topWidget();
    if (!top)
        return;
    const Entry& entry = m_stack.at(indexOf(top));
    const QRect area = rect().adjusted(Margin, Margin, -Margin, -Margin);
    // A layer smaller than its two margins gives a negative area; the 1 by 1 floor keeps the size
    // valid.
    const QSize room = area.size().expandedTo(QSize(1, 1));
    QSize size = top->sizeHint().expandedTo(top->minimumSizeHint());
    size = size.expandedTo(top->minimumSize()).boundedTo(top->maximumSize());
    // The height must belong to the width really given: in a layer 400 wide the room is 360, so a
    // form that hints 500 is asked for its height at 360.
    if (top->hasHeightForWidth())
        size.setHeight(top->heightForWidth(qMin(size.width(), room.width())));
    size = size.boundedTo(room);
    QRect placed = QStyle::alignedRect(layoutDirection(), entry.alignment, size, area);
    // A form not yet visible has no old top edge to keep. In a layer 600 high the area runs from
    // 20 to 579: a form at 400 that grows to a height of 300 would end at 699, so it moves up to
    // start at 280.
    if (placing == KeepTopEdge && top->isVisible()) {
        placed.moveTop(top->y());
        if (placed.bottom() > area.bottom())
            placed.moveBottom(area.bottom());
        if (placed.top() < area.top())
            placed.moveTop(area.top());
    }
    top->setGeometry(placed);
}

void TransparentWidget::dropDeleted()
{
    // Going from the end keeps the indexes still to visit valid after a removal.
    for (int i = m_stack.size() - 1; i >= 0; --i) {
        if (!m_stack.at(i).widget)
            m_stack.removeAt(i);
    }
}

void TransparentWidget::onStackedWidgetDestroyed(QObject* object)
{
    // Deleted by someone else while on the stack: close the gap.
    for (int i = 0; i < m_stack.size(); ++i) {
        if (m_stack.at(i).widget.data() != object)
            continue;
        const bool wasTop = i == m_stack.size() - 1;
        m_stack.removeAt(i);
        dropDeleted();
        if (m_stack.isEmpty())
            hide();
        else if (wasTop)
            showTop();
        return;
    }
}
