#pragma once

#include <forms/forms_global.h>

#include <QScrollArea>

// A frameless, transparent scroll area that asks for the size of its content
// and the room of its vertical scroll bar, so a form grows with what it shows
// and scrolls only when that does not fit. The content's width stays the same
// whether the bar is shown or not.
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
    void reserveScrollBarRoom();
};
