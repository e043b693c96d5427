#pragma once

#include <forms/forms_global.h>

#include <QScrollArea>

// A frameless, transparent scroll area that asks for the size of its content
// and the room of its vertical scroll bar, so a form grows with what it shows
// and scrolls only when that does not fit. The bar's room is always laid
// out and the bar shows in it only while there is something to scroll: the
// content has one width whether the bar is shown or not, so the bar coming
// or going never changes what the content needs, and the area settles at once.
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

private:
    int scrollBarRoom() const;
    void showScrollBarWhenNeeded();
};
