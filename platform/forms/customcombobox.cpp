/*
 * Adds a placeholder to the standard combo box by treating "no entry selected" (index -1) as the
 * state that shows it. The text itself is kept in QComboBox's own placeholder property, so
 * painting has only to compare the index and that text.
 */
#include "customcombobox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

CustomComboBox::CustomComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setMinimumHeight(40);
}

CustomComboBox::~CustomComboBox() = default;

void CustomComboBox::setPlaceholder(const QString& text) { setPlaceholderText(text); }
QString CustomComboBox::placeholder() const { return placeholderText(); }
void CustomComboBox::showPlaceholder() { setCurrentIndex(-1); }
bool CustomComboBox::isPlaceholderShown() const { return currentIndex() < 0; }

void CustomComboBox::paintEvent(QPaintEvent* event)
{
    if (currentIndex() >= 0 || placeholderText().isEmpty()) {
        QComboBox::paintEvent(event);
        return;
    }
    // Drawn here so the placeholder shows whatever the style does with it.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    // Fills the option from the box's state, so the placeholder and its grey must be put in
    // afterwards or they would be overwritten.
    initStyleOption(&option);
    option.currentText = placeholderText();
    // The disabled colour is set for every colour group, so the placeholder is grey in an enabled
    // box too.
    option.palette.setColor(QPalette::ButtonText, palette().color(QPalette::Disabled, QPalette::Text));
    option.palette.setColor(QPalette::Text, palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
