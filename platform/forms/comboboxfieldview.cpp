/*
 * Builds a field view around a combo box it creates and registers as the input widget;
 * placeholders go straight to that box.
 */
#include "comboboxfieldview.h"

#include "customcombobox.h"

ComboBoxFieldView::ComboBoxFieldView(QWidget* parent)
    : FieldView(parent)
    , m_comboBox(new CustomComboBox(this))
{
    setInputWidget(m_comboBox);
}

ComboBoxFieldView::~ComboBoxFieldView() = default;

CustomComboBox* ComboBoxFieldView::comboBox() const { return m_comboBox; }

void ComboBoxFieldView::setPlaceholder(const QString& text) { m_comboBox->setPlaceholder(text); }
