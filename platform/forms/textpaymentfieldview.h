#pragma once

#include <forms/abstractpaymentfieldview.h>

class QLineEdit;

// The editor of a text, number or date field: a line edit. A field format
// "mask;keep;blank" becomes its input mask: keep "1" leaves the mask's
// literal characters in the value, "0" keeps only the characters typed.
class FORMS_EXPORT TextPaymentFieldView : public AbstractPaymentFieldView
{
    Q_OBJECT

public:
    explicit TextPaymentFieldView(QWidget* parent = nullptr);
    ~TextPaymentFieldView() override;

    QLineEdit* lineEdit() const;

protected:
    void applyField(const Field& field) override;
    QString editorValue() const override;
    void setEditorValue(const QString& value) override;
    void applyReadOnly(bool readOnly) override;

private:
    QLineEdit* m_lineEdit = nullptr;
    QString m_mask;
    QChar m_blank = QLatin1Char(' ');
    bool m_keepLiterals = true;
};
