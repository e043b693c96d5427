#pragma once

#include <QPushButton>

// A form button that shows when it has the keyboard, whatever its colours
// and the skin: a ring inside its edge. With its words wrapped it is as
// narrow as its longest word and as tall as its lines, its words never cut.
class FramedButton : public QPushButton
{
public:
    FramedButton(const QString& text, QWidget* parent);

    void setWordWrap(bool wrap);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The button's text in lines no wider than the text's room in a button
    // that wide (a word longer than that on a line of its own).
    QString linesFor(int width) const;
    // The size a button needs for that text.
    QSize sizeFor(const QString& text) const;

    bool m_wordWrap = false;
};

// Gives a form button its colours; one that cannot be pressed now never
// looks as if it could.
void paintButton(QPushButton* button, const QColor& background, const QColor& text);
