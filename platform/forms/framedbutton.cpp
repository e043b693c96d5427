/*
 * Draws a push button whose text can wrap and which gets a ring while it has the focus. With
 * wrapping on, the layout asks minimumSizeHint and heightForWidth, and both measure through
 * sizeFor. Painting breaks the text with the same linesFor that heightForWidth uses, so the height
 * given and the lines drawn agree.
 */
#include "framedbutton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

FramedButton::FramedButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void FramedButton::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    // Narrower than its words' one line, taller instead.
    QSizePolicy policy = sizePolicy();
    // Preferred lets the layout shrink the button below its size hint, down to the longest word;
    // the vertical Minimum then lets it grow.
    policy.setHorizontalPolicy(wrap ? QSizePolicy::Preferred : QSizePolicy::Minimum);
    policy.setVerticalPolicy(wrap ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
}

QSize FramedButton::minimumSizeHint() const
{
    if (!m_wordWrap)
        return QPushButton::minimumSizeHint();
    QString longestWord;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (fontMetrics().horizontalAdvance(word) > fontMetrics().horizontalAdvance(longestWord))
            longestWord = word;
    }
    return sizeFor(longestWord);
}

bool FramedButton::hasHeightForWidth() const
{
    return m_wordWrap;
}

int FramedButton::heightForWidth(int width) const
{
    return m_wordWrap ? sizeFor(linesFor(width)).height() : QPushButton::heightForWidth(width);
}

void FramedButton::paintEvent(QPaintEvent* event)
{
    if (m_wordWrap) {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The style gets the broken text only for this drawing; text() stays as it was set.
        option.text = linesFor(width());
        painter.drawControl(QStyle::CE_PushButton, option);
    } else {
        QPushButton::paintEvent(event);
    }
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 170, 0), 3));
    painter.setBrush(Qt::NoBrush);
    // The pen is 3 wide and centred 2.5 inside the edge, so the ring covers 1 to 4 pixels from it
    // and is not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
}

QString FramedButton::linesFor(int width) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect.setWidth(width);
    // The style's own margins are taken off before the words are measured.
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    QStringList lines;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Words are added while the line still fits: "Pay by card" with room for "Pay by" gives
        // "Pay by" and "card".
        const QString longer = lines.isEmpty() ? word : lines.constLast() + QLatin1Char(' ') + word;
        if (!lines.isEmpty() && fontMetrics().horizontalAdvance(longer) <= room)
            lines.last() = longer;
        else
            lines << word;
    }
    return lines.join(QLatin1Char('\n'));
}

QSize FramedButton::sizeFor(const QString& text) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = text;
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, this);
}

void paintButton(QPushButton* button, const QColor& background, const QColor& text)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::ButtonText, text);
    // These two come last: setColor without a group sets all groups, the disabled one too.
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(214, 218, 222));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 134, 140));
    button->setPalette(palette);
}
