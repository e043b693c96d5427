#include "customcombobox.h"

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
