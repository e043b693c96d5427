#pragma once

#include <forms/forms_global.h>

#include <QDoubleSpinBox>

// A money editor that never changes what the operator typed. It reads
// money as operators type it whatever the locale (TypedAmount: "," and "."
// alike as the decimal point, spaces between groups of three digits) and
// shows amounts as Utillity::toAmountText writes them. No keystroke is
// refused: a text that is not an amount stays as typed, and so does an
// amount out of the range. The editor then has no acceptable input
// (hasAcceptableInput() is false), value() keeps the last acceptable amount
// and nothing of the spin box corrects the text (leaving the editor, hiding
// it, a step by key or wheel, Enter, a new range), until the operator
// corrects it. Only values set by the program are brought into the range.
//
// The spaces the program writes between groups never turn the operator's
// edit into a refused text: an edit of an amount shown in the one format
// (Backspace, Delete, a digit typed inside) is regrouped, and reads as the
// digits the operator sees; Backspace or Delete at a group space takes the
// digit beyond it. A space the operator types is his own and is read as
// typed. The editor is wide enough for any amount it may show. It shows two
// decimals, right-aligned, without step buttons.
class FORMS_EXPORT AmountSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit AmountSpinBox(QWidget* parent = nullptr);
    ~AmountSpinBox() override;

    // Also regroups an edit of an amount shown in the one format.
    QValidator::State validate(QString& input, int& pos) const override;
    // Nothing typed is corrected.
    void fixup(QString& input) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;

    // The amount the text holds, also one out of the range; ok is false when
    // the text is not one amount.
    double typedAmount(bool* ok) const;
    // Shows the amount exactly: within the range it becomes the value, out of
    // it the text holds it without being taken, as if the operator had
    // typed it. An amount larger than any text holds (TypedAmount::largest())
    // cannot be shown exactly: the editor shows nothing instead.
    void showAmount(double amount);
    // Shows no amount: the text is empty, with no acceptable input, until
    // the operator types or an amount is shown; a new range keeps it so.
    // value() keeps the last amount taken.
    void showNothing();
    // The text shown while the editor is empty.
    void setPlaceholderText(const QString& text);
    // The range, keeping a text the operator typed, or no text, as it
    // stands, in the new range or not (setRange() would put the value on the
    // nearer limit and show that). True when the typed amount, now in the
    // range, became the value.
    bool setAmountRange(double minimum, double maximum);

    // Room for the largest amount any text holds, in the one format
    // (TypedAmount::largest()): the exact counterpart of an amount typed in
    // another editor may be shown here, whatever the range.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The text changed, typed or set, acceptable or not (textChanged only
    // follows the value).
    void inputChanged();

protected:
    // No step from a text that is no acceptable amount: the spin box would
    // first correct it.
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Puts the text back as the operator left it, after the spin box wrote
    // its value over it, with whose its spaces were.
    void restoreTyped(const QString& text, int cursor, bool spacesWritten);
    // The size of the spin box around a text of that width.
    QSize roomFor(const QString& text) const;

    // The text as it stood after the last change; whether its spaces are
    // those of an amount shown in the one format, edited since without a
    // space of the operator's; whether the change under way puts back a
    // typed text, which is never regrouped.
    mutable QString m_standing;
    mutable bool m_spacesWritten = false;
    bool m_restoring = false;
};
