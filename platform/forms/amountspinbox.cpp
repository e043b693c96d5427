#include "amountspinbox.h"

#include "typedamountvalidator.h"

#include <common/typedamount.h>
#include <common/utillity.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace {

// An amount written the one way the program writes money.
bool isShownAmount(const QString& text)
{
    bool amount = false;
    const double read = Utillity::readTypedAmount(text, &amount);
    return amount && text == Utillity::toAmountText(read);
}

bool holdsSpace(const QString& text)
{
    for (const QChar c : text) {
        if (TypedAmount::isGroupSpace(c))
            return true;
    }
    return false;
}

// Whether the change from before to after puts in a space: what differs
// between the two, between what they start and end with alike.
bool putsInSpace(const QString& before, const QString& after)
{
    int start = 0;
    while (start < before.size() && start < after.size() && before.at(start) == after.at(start))
        ++start;
    int end = 0;
    while (end < before.size() - start && end < after.size() - start
           && before.at(before.size() - 1 - end) == after.at(after.size() - 1 - end))
        ++end;
    for (const QChar c : after.midRef(start, after.size() - start - end)) {
        if (TypedAmount::isGroupSpace(c))
            return true;
    }
    return false;
}

// The text with its spaces taken out and its whole part parted in groups of
// three, as the program writes them; the cursor stays after the same
// characters. False, and nothing changed, when the text without its spaces
// is no amount.
bool regroup(QString& text, int& cursor)
{
    QString plain;
    int before = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (TypedAmount::isGroupSpace(text.at(i)))
            continue;
        plain += text.at(i);
        if (i < cursor)
            ++before;
    }
    if (!TypedAmount::read(plain).isAmount())
        return false;
    int wholeEnd = 0;
    while (wholeEnd < plain.size() && plain.at(wholeEnd).isDigit())
        ++wholeEnd;
    QString grouped;
    for (int i = 0; i < plain.size(); ++i) {
        if (i > 0 && i < wholeEnd && (wholeEnd - i) % 3 == 0)
            grouped += QChar(0x00a0);
        grouped += plain.at(i);
    }
    int position = 0;
    for (int passed = 0; position < grouped.size() && passed < before; ++position) {
        if (!TypedAmount::isGroupSpace(grouped.at(position)))
            ++passed;
    }
    text = grouped;
    cursor = position;
    return true;
}

} // namespace

AmountSpinBox::AmountSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(2);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(lineEdit(), &QLineEdit::textChanged, this, &AmountSpinBox::inputChanged);
}

AmountSpinBox::~AmountSpinBox() = default;

QValidator::State AmountSpinBox::validate(QString& input, int& pos) const
{
    // The spaces of an amount shown in the one format stand between groups;
    // while the operator's edits of it put in no space of his own, they are
    // regrouped, and the spaces stay the program's.
    if (!m_restoring && input != m_standing) {
        if (isShownAmount(input))
            m_spacesWritten = true;
        else if (!holdsSpace(input) || putsInSpace(m_standing, input))
            m_spacesWritten = false;
        else if (m_spacesWritten)
            regroup(input, pos);
    }
    m_standing = input;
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
    if (Utillity::toCents(amount) > Utillity::toCents(TypedAmount::largest())) {
        showNothing();
        return;
    }
    if (amount >= minimum() && amount <= maximum()) {
        setValue(amount);
        return;
    }
    lineEdit()->setText(textFromValue(amount));
}

void AmountSpinBox::showNothing()
{
    // Set, not erased: the empty text is the program's, not a typed one.
    lineEdit()->setText(QString());
}

void AmountSpinBox::setPlaceholderText(const QString& text)
{
    lineEdit()->setPlaceholderText(text);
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
    const bool spacesWritten = m_spacesWritten;
    setRange(minimum, maximum);
    if (!typed) {
        // An editor that shows nothing is not given the nearer limit.
        if (text.isEmpty())
            showNothing();
        return false;
    }
    restoreTyped(text, cursor, spacesWritten);
    bool number = false;
    const double amount = typedAmount(&number);
    if (!hasAcceptableInput() || !number || Utillity::toCents(amount) == Utillity::toCents(value()))
        return false;
    setValue(amount);
    restoreTyped(text, cursor, spacesWritten);
    return true;
}

void AmountSpinBox::restoreTyped(const QString& text, int cursor, bool spacesWritten)
{
    QLineEdit* edit = lineEdit();
    if (edit->text() != text) {
        const QSignalBlocker blocker(edit);
        m_restoring = true;
        edit->setText(text);
        m_restoring = false;
        edit->setCursorPosition(cursor);
    }
    m_spacesWritten = spacesWritten;
    edit->setModified(true);
}

QSize AmountSpinBox::sizeHint() const
{
    return QDoubleSpinBox::sizeHint().expandedTo(roomFor(textFromValue(TypedAmount::largest())));
}

QSize AmountSpinBox::minimumSizeHint() const
{
    return QDoubleSpinBox::minimumSizeHint().expandedTo(roomFor(textFromValue(TypedAmount::largest())));
}

QSize AmountSpinBox::roomFor(const QString& text) const
{
    ensurePolished();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // As the spin box sizes itself for its limits: a space's width beyond
    // the text and room for the cursor.
    const int width = fontMetrics().horizontalAdvance(text + QLatin1Char(' ')) + 2;
    const QSize contents(width, lineEdit()->minimumSizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
}

void AmountSpinBox::keyPressEvent(QKeyEvent* event)
{
    // Backspace or Delete at a space of an amount shown in the one format
    // takes the digit beyond it: the space alone would come back.
    QLineEdit* edit = lineEdit();
    const bool erase = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (erase && event->modifiers() == Qt::NoModifier && !edit->hasSelectedText() && isShownAmount(edit->text())) {
        const bool back = event->key() == Qt::Key_Backspace;
        const int at = back ? edit->cursorPosition() - 1 : edit->cursorPosition();
        if (at >= 0 && at < edit->text().size() && TypedAmount::isGroupSpace(edit->text().at(at)))
            edit->setCursorPosition(back ? at : at + 1);
    }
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
