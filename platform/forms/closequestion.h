#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// What a waiting form asks before a close that gives up what the operator
// typed: a line of text and two buttons. "Keep waiting" has the keyboard and
// is what Enter, Space and Escape choose; only a click on "Close without
// waiting", or Tab to it and a key there, closes.
class CloseQuestion : public QFrame
{
    Q_OBJECT

public:
    explicit CloseQuestion(QWidget* parent);

    // Shows the question, the keyboard on "Keep waiting".
    void ask();
    bool isAsking() const;
    // The question goes, its keyboard back to the form: the operator stays,
    // or the wait is over.
    void dismiss();
    // Gives the keyboard to "Keep waiting".
    void focusStay();

signals:
    void closeChosen();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_text = nullptr;
    QPushButton* m_stay = nullptr;
    QPushButton* m_close = nullptr;
};
