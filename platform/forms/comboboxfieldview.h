#pragma once

#include <forms/fieldview.h>

class CustomComboBox;

// A captioned choice among entries, with a placeholder for no choice.
class FORMS_EXPORT ComboBoxFieldView : public FieldView
{
    Q_OBJECT

public:
    explicit ComboBoxFieldView(QWidget* parent = nullptr);
    ~ComboBoxFieldView() override;

    CustomComboBox* comboBox() const;
    // The text shown while no entry is chosen (the same as the combo box's).
    void setPlaceholder(const QString& text);

private:
    CustomComboBox* m_comboBox = nullptr;
};
