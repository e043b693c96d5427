#pragma once

#include <forms/forms_global.h>

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

// A layer over a window that shows a stack of widgets, the top one placed by
// its alignment over a background picture; when the top one changes its
// size it keeps its top edge, so nothing in it moves under the pointer. It takes over the widgets put on
// the stack, deletes them when they leave it, and hides itself when the stack
// becomes empty. Covered widgets stay alive (and keep waiting) under the top.
class FORMS_EXPORT TransparentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TransparentWidget(QWidget* parent = nullptr);
    ~TransparentWidget() override;

    // The picture painted under the stack, darkened.
    void setBg(const QPixmap& background);
    QPixmap bg() const;

    // Lays the widget over the current top.
    void addToStack(QWidget* widget, Qt::Alignment alignment = Qt::AlignCenter);
    // Puts the widget in place of the current top, which is deleted; the same
    // as addToStack on an empty stack.
    void replaceTopInStack(QWidget* widget, Qt::Alignment alignment = Qt::AlignCenter);
    // Takes the widget off the stack wherever it is and deletes it; nothing
    // when it is not on the stack.
    void removeFromStack(QWidget* widget);
    // Deletes every stacked widget.
    void clearStack();

    int stackSize() const;
    QWidget* topWidget() const;
    QList<QWidget*> stackWidgets() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QPointer<QWidget> widget;
        Qt::Alignment alignment;
    };

    int indexOf(const QWidget* widget) const;
    void take(int index);
    void dispose(QWidget* widget);
    // Aligned: placed by its alignment (a form newly on top, a new size of
    // the layer). KeepTopEdge: a form that changed its size stays with its
    // top edge where it was, as far as it fits.
    enum Placing { Aligned, KeepTopEdge };
    void showTop();
    void placeTop(Placing placing = Aligned);
    void dropDeleted();
    void onStackedWidgetDestroyed(QObject* object);

    QList<Entry> m_stack;
    QPixmap m_background;
};
