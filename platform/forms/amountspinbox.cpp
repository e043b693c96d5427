#include "amountspinbox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

AmountSpinBox::AmountSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    connect(lineEdit(), &QLineEdit::textChanged, this, &AmountSpinBox::inputChanged);
}

AmountSpinBox::~AmountSpinBox() = default;

QValidator::State AmountSpinBox::validate(QString& input, int& pos) const
{
    const QValidator::State state = QDoubleSpinBox::validate(input, pos);
    // Qt refuses the keystroke that takes a number past the maximum: the
    // digit would be dropped without a word.
    if (state == QValidator::Invalid && isNumberText(input))
        return QValidator::Intermediate;
    return state;
}

double AmountSpinBox::typedAmount(bool* ok) const
{
    QString text = lineEdit()->text().trimmed();
    const bool number = isNumberText(text);
    // "12," is on its way to "12,5": it holds 12 so far.
    if (text.endsWith(locale().decimalPoint()))
        text.chop(1);
    bool parsed = false;
    const double amount = number ? locale().toDouble(text, &parsed) : 0.0;
    if (ok)
        *ok = number && parsed;
    return number && parsed ? amount : 0.0;
}

void AmountSpinBox::showAmount(double amount)
{
    if (amount >= minimum() && amount <= maximum()) {
        setValue(amount);
        return;
    }
    lineEdit()->setText(textFromValue(amount));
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

bool AmountSpinBox::isNumberText(const QString& input) const
{
    const QString point = QRegularExpression::escape(QString(locale().decimalPoint()));
    const QRegularExpression number(QStringLiteral("^\\s*\\d{1,10}(%1\\d{0,%2})?\\s*$").arg(point).arg(decimals()));
    return number.match(input).hasMatch();
}
