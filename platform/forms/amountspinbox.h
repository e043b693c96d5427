#pragma once

#include <forms/forms_global.h>

#include <QDoubleSpinBox>

// A money editor that never changes what the operator typed. A number out
// of the range stays as typed, and so does any text that is not yet a
// number in the range: the editor then has no acceptable input
// (hasAcceptableInput() is false) and value() keeps the last acceptable
// amount, until the operator corrects the text. Only values set by the
// program are brought into the range.
class FORMS_EXPORT AmountSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit AmountSpinBox(QWidget* parent = nullptr);
    ~AmountSpinBox() override;

    QValidator::State validate(QString& input, int& pos) const override;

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

private:
    // A number of at most ten digits before and the editor's decimals after
    // the decimal point, whatever its value.
    bool isNumberText(const QString& input) const;
};
