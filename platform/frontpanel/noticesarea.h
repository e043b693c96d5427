#pragma once

#include <QList>
#include <QScrollArea>

class NoticeLabel;
class QVBoxLayout;

// The notices above today's list, one under the other in an area of their
// own, shown while one of them is up. The area is as tall as they are, up
// to the room it is given, beyond which it scrolls. The notices show whole
// while all of them fit the room so; else, folded, each shows two lines
// while all fit that way, and where they would not, the later ones show
// one line. A notice the operator unfolded takes its whole height.
class NoticesArea : public QScrollArea
{
public:
    explicit NoticesArea(QWidget *parent);

    // A new notice, hidden, placed after that one, or last.
    NoticeLabel *addNotice(const QString &name, Qt::TextFormat format, NoticeLabel *after = nullptr);
    // The most height the notices take.
    void setRoom(int height);
    // A notice was shown, hidden or given new words.
    void noticesChanged();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The notices up, in their order.
    QList<NoticeLabel *> shownNotices() const;
    // The width a notice has beside the scroll bar; it fits the area
    // without the bar too, so whether the bar shows never changes the
    // height asked for.
    int noticeWidth() const;
    void shareRoom();

    QVBoxLayout *m_layout = nullptr;
};
