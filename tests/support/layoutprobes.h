#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QRect>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

// Runs the event loop until a change has reached the widget: a layout
// request climbs one level of widgets a pass. True when the widget then
// stays where and as large as it is for some passes more; false when
// something keeps moving or resizing it.
inline bool settles(QWidget* widget)
{
    const int levels = 30;
    for (int pass = 0; pass < levels; ++pass)
        QCoreApplication::processEvents();
    const QRect settled = widget->geometry();
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::processEvents();
        if (widget->geometry() != settled)
            return false;
    }
    return true;
}

// Whether a line edit shows the whole of its text: the text's two ends lie
// as far apart with the cursor at either end as the text is wide, so that
// nothing was scrolled out of sight to show the cursor. The line edit lays
// its text out where it paints it, so each step paints it. Leaves the
// cursor at the end.
inline bool showsWholeText(QLineEdit* edit)
{
    const auto cursorAt = [edit](int position) {
        edit->setCursorPosition(position);
        edit->grab();
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    };
    edit->selectAll();
    edit->grab();
    const int width = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x()
                      - edit->inputMethodQuery(Qt::ImAnchorRectangle).toRect().x();
    const int start = cursorAt(0);
    const int end = cursorAt(edit->text().size());
    return end - start == width;
}

// Watches the content of a scroll area while a test works the form around
// it: whether the content was given a width other than the area's own less
// the room of its vertical bar, and where the area stands against the
// content's word-wrapped height.
class ScrollAreaProbe : public QObject
{
public:
    explicit ScrollAreaProbe(QScrollArea* area)
        : m_area(area)
    {
        area->widget()->installEventFilter(this);
    }

    // "content width in area width" of every stray width, in order.
    QStringList strayWidths;

    int barRoom() const { return m_area->verticalScrollBar()->sizeHint().width(); }

    // As the area stands now, whether the content needs the bar changes
    // within one bar's width either side of the viewport's width: the room
    // the bar takes would decide whether the bar is needed.
    bool atTheEdge() const
    {
        const QWidget* content = m_area->widget();
        const QSize viewport = m_area->viewport()->size();
        const auto needsBar = [&](int width) { return content->heightForWidth(width) > viewport.height(); };
        const bool needed = needsBar(viewport.width());
        return needsBar(viewport.width() - barRoom()) != needed || needsBar(viewport.width() + barRoom()) != needed;
    }

    // The bar shows exactly while the content is taller than the viewport.
    bool barFitsTheContent() const
    {
        const bool scrolls = m_area->widget()->height() > m_area->viewport()->height();
        return m_area->verticalScrollBar()->isVisible() == scrolls;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_area->widget() && event->type() == QEvent::Resize)
            check(static_cast<QResizeEvent*>(event)->size().width());
        return QObject::eventFilter(watched, event);
    }

private:
    void check(int width)
    {
        const QWidget* content = m_area->widget();
        const int given = m_area->width() - 2 * m_area->frameWidth() - barRoom();
        const int least = content->minimumSizeHint().expandedTo(content->minimumSize()).width();
        // Narrower than the content can be, it scrolls sideways instead.
        if (given >= least && width != given)
            strayWidths << QStringLiteral("%1 in %2").arg(width).arg(m_area->width());
    }

    QScrollArea* m_area;
};
