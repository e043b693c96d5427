#pragma once

#include <forms/abstractpaymentfieldview.h>

class CustomComboBox;

// The editor of a "list" field: a choice among the field's entries, shown by
// name; the value is the chosen entry's value.
class FORMS_EXPORT ListPaymentFieldView : public AbstractPaymentFieldView
{
    Q_OBJECT

public:
    explicit ListPaymentFieldView(QWidget* parent = nullptr);
    ~ListPaymentFieldView() override;

    CustomComboBox* comboBox() const;

protected:
    void applyField(const Field& field) override;
    QString editorValue() const override;
    void setEditorValue(const QString& value) override;
    void applyReadOnly(bool readOnly) override;

private:
    CustomComboBox* m_comboBox = nullptr;
};
