#include "amountspinbox.h"

#include "typedamountvalidator.h"

#include <common/utillity.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

AmountSpinBox::AmountSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    connect(lineEdit(), &QLineEdit::textChanged, this, &AmountSpinBox::inputChanged);
}

AmountSpinBox::~AmountSpinBox() = default;

QValidator::State AmountSpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos)
    double amount = 0;
    if (TypedAmountValidator::read(input, &amount) != QValidator::Acceptable)
        return QValidator::Intermediate;
    // A digit that takes the amount past the maximum stays, unaccepted: it
    // is never dropped without a word.
    return amount >= minimum() && amount <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void AmountSpinBox::fixup(QString& input) const
{
    Q_UNUSED(input)
}

double AmountSpinBox::valueFromText(const QString& text) const
{
    return Utillity::readTypedAmount(text, nullptr);
}

QString AmountSpinBox::textFromValue(double value) const
{
    return Utillity::toAmountText(value);
}

double AmountSpinBox::typedAmount(bool* ok) const
{
    return Utillity::readTypedAmount(lineEdit()->text(), ok);
}

void AmountSpinBox::showAmount(double amount)
{
    if (amount >= minimum() && amount <= maximum()) {
        setValue(amount);
        return;
    }
    lineEdit()->setText(textFromValue(amount));
}

QAbstractSpinBox::StepEnabled AmountSpinBox::stepEnabled() const
{
    return hasAcceptableInput() ? QDoubleSpinBox::stepEnabled() : StepEnabled(StepNone);
}

bool AmountSpinBox::setAmountRange(double minimum, double maximum)
{
    QLineEdit* edit = lineEdit();
    const bool typed = edit->isModified();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    setRange(minimum, maximum);
    if (!typed)
        return false;
    restoreTyped(text, cursor);
    bool number = false;
    const double amount = typedAmount(&number);
    if (!hasAcceptableInput() || !number || Utillity::toCents(amount) == Utillity::toCents(value()))
        return false;
    setValue(amount);
    restoreTyped(text, cursor);
    return true;
}

void AmountSpinBox::restoreTyped(const QString& text, int cursor)
{
    QLineEdit* edit = lineEdit();
    if (edit->text() != text) {
        const QSignalBlocker blocker(edit);
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }
    edit->setModified(true);
}

void AmountSpinBox::keyPressEvent(QKeyEvent* event)
{
    // Enter would put a text out of the range on the nearest limit and let
    // the form pay that; the form decides what Enter does instead.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !hasAcceptableInput()) {
        event->ignore();
        return;
    }
    bool number = false;
    const double typed = typedAmount(&number);
    if (enter && number && Utillity::toCents(typed) == Utillity::toCents(value())) {
        // Enter on the amount taken already only shows it in the one format:
        // announced again, it would have the form write its counterpart over
        // what the operator typed in the other editor.
        const QSignalBlocker blocker(this);
        QDoubleSpinBox::keyPressEvent(event);
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void AmountSpinBox::focusOutEvent(QFocusEvent* event)
{
    if (hasAcceptableInput()) {
        QDoubleSpinBox::focusOutEvent(event);
        return;
    }
    // Leaving the editor keeps the text as typed (the spin box would correct it).
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusOutEvent(event);
}

void AmountSpinBox::hideEvent(QHideEvent* event)
{
    // A form covered by another one keeps its text as typed too.
    if (hasAcceptableInput())
        QDoubleSpinBox::hideEvent(event);
    else
        QWidget::hideEvent(event);
}

void AmountSpinBox::showEvent(QShowEvent* event)
{
    if (hasAcceptableInput())
        QDoubleSpinBox::showEvent(event);
    else
        QWidget::showEvent(event);
}
