#pragma once

#include <forms/forms_global.h>

#include <QDoubleSpinBox>

// A money editor that never changes what the operator typed. It reads
// money as operators type it whatever the locale (Utillity::readTypedAmount:
// "," and "." alike as the decimal point, no group separators) and refuses
// a keystroke or a paste that makes the text no amount; it shows amounts
// as Utillity::toAmountText writes them. An amount out of the range stays
// as typed, and so does a text that is not yet an amount: the editor then
// has no acceptable input (hasAcceptableInput() is false) and value() keeps
// the last acceptable amount, until the operator corrects the text. Only
// values set by the program are brought into the range.
class FORMS_EXPORT AmountSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit AmountSpinBox(QWidget* parent = nullptr);
    ~AmountSpinBox() override;

    QValidator::State validate(QString& input, int& pos) const override;
    // A text out of the range is left as typed.
    void fixup(QString& input) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;

    // The amount the text holds, also one out of the range; ok is false when
    // the text is not a number.
    double typedAmount(bool* ok) const;
    // Shows the amount exactly: within the range it becomes the value, out of
    // it the text holds it without being taken, as if the operator had
    // typed it.
    void showAmount(double amount);

signals:
    // The text changed, typed or set, acceptable or not (textChanged only
    // follows the value).
    void inputChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
