#pragma once

#include <forms/forms_global.h>

#include <QScrollArea>

class FieldView;

// A frameless, transparent scroll area that asks for the size of its content
// and the room of its vertical scroll bar, so a form grows with what it shows
// and scrolls only when that does not fit. The bar's room is always laid
// out and the bar shows in it only while there is something to scroll: the
// content has one width whether the bar is shown or not, so the bar coming
// or going never changes what the content needs, and the area settles at once.
// The widget with the keyboard is kept in view, with the remark its form row
// shows under it (FieldView): when the keyboard moves to it (by Tab, Enter
// or the program), and when the content or the area changes its size around
// it, a remark coming or going among the changes.
class FORMS_EXPORT CustomScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit CustomScrollArea(QWidget* parent = nullptr);
    ~CustomScrollArea() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int scrollBarRoom() const;
    void showScrollBarWhenNeeded();
    // Scrolls the window's focus widget into view when it lies in the
    // content; the later form waits until the layouts have placed it.
    void showFocusWidget();
    // The form row in the content whose input holds the widget; null for
    // none.
    const FieldView* rowOf(const QWidget* input) const;
    void showFocusWidgetLater();

    bool m_showFocusPending = false;
};
