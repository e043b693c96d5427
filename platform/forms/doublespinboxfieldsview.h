#pragma once

#include <forms/fieldview.h>

class QDoubleSpinBox;

// A captioned money editor: two decimals, not below 0.
class FORMS_EXPORT DoubleSpinBoxFieldsView : public FieldView
{
    Q_OBJECT

public:
    explicit DoubleSpinBoxFieldsView(QWidget* parent = nullptr);
    ~DoubleSpinBoxFieldsView() override;

    QDoubleSpinBox* doubleSpinBox() const;

private:
    QDoubleSpinBox* m_spinBox = nullptr;
};
