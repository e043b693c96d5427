#pragma once

#include <forms/abstractpaymentfieldview.h>

class CustomComboBox;

// The editor of a "list" field: a choice among the field's entries, shown by
// their texts (an entry's value; its name is the key). The value is the
// chosen entry's value; a value set by an entry's key chooses that entry.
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
