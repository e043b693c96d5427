#include "framedbutton.h"

#include <QPainter>

FramedButton::FramedButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void FramedButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 170, 0), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
}

void paintButton(QPushButton* button, const QColor& background, const QColor& text)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(214, 218, 222));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 134, 140));
    button->setPalette(palette);
}
