#pragma once

#include <QPushButton>

// A form button that shows when it has the keyboard, whatever its colours
// and the skin: a ring inside its edge.
class FramedButton : public QPushButton
{
public:
    FramedButton(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Gives a form button its colours; one that cannot be pressed now never
// looks as if it could.
void paintButton(QPushButton* button, const QColor& background, const QColor& text);
