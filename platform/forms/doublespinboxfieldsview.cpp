/*
 * Joins a money editor to the message line of its form row. Each change of the text, the withheld
 * state or, when the caller asks, the range works out anew one reason to show, or hides the line
 * when there is none.
 */
#include "doublespinboxfieldsview.h"

#include "amountspinbox.h"
#include "typedamountvalidator.h"

#include <QLabel>

DoubleSpinBoxFieldsView::DoubleSpinBoxFieldsView(QWidget* parent)
    : FieldView(parent)
{
    auto* spinBox = new AmountSpinBox(this);
    m_spinBox = spinBox;
    m_spinBox->setRange(0, 1e9);
    m_spinBox->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_spinBox->setMinimumHeight(40);
    QFont font = m_spinBox->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    m_spinBox->setFont(font);
    setInputWidget(m_spinBox);
    connect(spinBox, &AmountSpinBox::inputChanged, this, [this] {
        // The message is renewed before the signal goes out, so a receiver that reads message()
        // gets the one for the new text.
        updateMessage();
        emit inputChanged();
    });
}

DoubleSpinBoxFieldsView::~DoubleSpinBoxFieldsView() = default;

QDoubleSpinBox* DoubleSpinBoxFieldsView::doubleSpinBox() const { return m_spinBox; }

bool DoubleSpinBoxFieldsView::hasAcceptableInput() const { return m_spinBox->hasAcceptableInput(); }

void DoubleSpinBoxFieldsView::updateMessage()
{
    // The order sets the priority: a text that is no amount, then the withheld range, then the
    // range itself. While withheld with an empty replacement, even an amount out of range shows no
    // message.
    QString reason = TypedAmountValidator::refusal(m_spinBox->text());
    if (reason.isEmpty() && m_rangeWithheld) {
        reason = m_instead;
    } else if (reason.isEmpty() && !hasAcceptableInput()) {
        reason = tr("Enter an amount from %1 to %2")
                     .arg(m_spinBox->textFromValue(m_spinBox->minimum()),
                          m_spinBox->textFromValue(m_spinBox->maximum()));
    }
    messageLabel()->setText(reason);
    messageLabel()->setVisible(!reason.isEmpty());
}

void DoubleSpinBoxFieldsView::setRangeWithheld(bool withheld, const QString& instead)
{
    m_rangeWithheld = withheld;
    m_instead = withheld ? instead : QString();
    updateMessage();
}

QString DoubleSpinBoxFieldsView::message() const { return messageLabel()->text(); }
