#include "noticesarea.h"

#include "noticelabel.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

NoticesArea::NoticesArea(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("statusesNotices"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    auto *notices = new QWidget(this);
    notices->setObjectName(QStringLiteral("noticesContent"));
    m_layout = new QVBoxLayout(notices);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setWidget(notices);
    hide();
}

NoticeLabel *NoticesArea::addNotice(const QString &name, Qt::TextFormat format, NoticeLabel *after)
{
    auto *notice = new NoticeLabel(widget());
    notice->setObjectName(name);
    notice->setTextFormat(format);
    notice->hide();
    // Measured in the style sheet's font from the start, hidden as it is.
    notice->ensurePolished();
    if (after) {
        m_layout->insertWidget(m_layout->indexOf(after) + 1, notice);
        // Tab reaches the notices in the order they stand.
        setTabOrder(after, notice);
    } else {
        m_layout->addWidget(notice);
    }
    connect(notice, &NoticeLabel::foldToggled, this, &NoticesArea::shareRoom);
    return notice;
}

void NoticesArea::setRoom(int height)
{
    if (height == maximumHeight())
        return;
    setMaximumHeight(height);
    shareRoom();
}

void NoticesArea::noticesChanged()
{
    setVisible(!shownNotices().isEmpty());
    shareRoom();
    updateGeometry();
}

QSize NoticesArea::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const QWidget *notices = widget();
    const int width = noticeWidth();
    const int height = notices->hasHeightForWidth() ? notices->heightForWidth(width) : notices->sizeHint().height();
    return QSize(QScrollArea::sizeHint().width(), height + frame);
}

void NoticesArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Their height follows the width alone.
    if (event->size().width() != event->oldSize().width()) {
        shareRoom();
        updateGeometry();
    }
}

QList<NoticeLabel *> NoticesArea::shownNotices() const
{
    QList<NoticeLabel *> shown;
    for (int i = 0; i < m_layout->count(); ++i) {
        auto *notice = qobject_cast<NoticeLabel *>(m_layout->itemAt(i)->widget());
        if (notice && !notice->isHidden())
            shown << notice;
    }
    return shown;
}

int NoticesArea::noticeWidth() const
{
    return qMax(0, width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width());
}

void NoticesArea::shareRoom()
{
    const QList<NoticeLabel *> shown = shownNotices();
    const int width = noticeWidth();
    const int room = maximumHeight() - 2 * frameWidth();
    const auto taking = [&shown, width](int lines) {
        int taken = 0;
        for (const NoticeLabel *notice : shown)
            taken += notice->isUnfolded() ? notice->heightForWidth(width) : notice->foldedHeight(width, lines);
        return taken;
    };
    const int allLines = 0;
    if (taking(allLines) <= room) {
        for (NoticeLabel *notice : shown)
            notice->setFoldedLines(allLines);
        return;
    }
    int taken = taking(1);
    for (NoticeLabel *notice : shown) {
        if (notice->isUnfolded())
            continue;
        const int more = notice->foldedHeight(width, 2) - notice->foldedHeight(width, 1);
        const bool second = taken + more <= room;
        if (second)
            taken += more;
        notice->setFoldedLines(second ? 2 : 1);
    }
}
