#pragma once

#include <frontpanel/frontpanel_global.h>

#include <QHash>
#include <QLabel>

#include <memory>

class QTextDocument;

// A notice above today's list, word-wrapped. Folded, it shows its first
// lines, the last ending in "…" where the text goes on, with its whole text
// in the tool tip. A click on it off a payment's name, or Enter or Space
// while it has the keyboard (Tab reaches it), unfolds it to its whole text,
// and the same folds it again; walking its payments' names with Tab unfolds
// it until the keyboard leaves. A notice that has to go unfolds no more.
// text() is always the whole text.
class FRONTPANEL_EXPORT NoticeLabel : public QLabel
{
    Q_OBJECT

public:
    explicit NoticeLabel(QWidget *parent = nullptr);
    ~NoticeLabel() override;

    // Keeps the fold as it is: a notice the operator unfolded stays so.
    void setText(const QString &text);
    // How many lines it shows folded, two at first; 0 for all of them.
    void setFoldedLines(int lines);
    // The operator unfolded it.
    bool isUnfolded() const;
    // Its text runs past its folded lines at its width, so it folds.
    bool folds() const;
    // What it shows: the whole text, or its first lines ending in "…".
    QString shownText() const;
    // Its height at that width, folded to that many lines (0: all).
    int foldedHeight(int width, int lines) const;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The operator folded or unfolded it.
    void foldToggled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Fold
    {
        bool cut = false;
        int height = 0;
    };

    // Shows the first lines only: folded, and the text runs past them.
    bool showsFold() const;
    void setUnfolded(bool unfolded, bool byKeys = false);
    void toggle();
    bool isRich() const;
    // The whole text as read, without markup.
    QString wholeText() const;
    Fold measure(int width, int lines) const;
    // The text laid out at that width of the label, cut after that many
    // lines with "…" when it runs past them.
    std::unique_ptr<QTextDocument> layOut(int width, int lines, bool *cut) const;
    // The cut text painted while folded, the tool tip, the pointer and
    // whether Tab stops here, for the width it has now.
    void refold();

    int m_lines = 2;
    bool m_unfolded = false;
    // Unfolded by walking the names: folds when the keyboard leaves.
    bool m_unfoldedByKeys = false;
    // A name was opened by the event being handled.
    bool m_nameOpened = false;
    std::unique_ptr<QTextDocument> m_folded;
    mutable QHash<QPair<int, int>, Fold> m_measured;
};
