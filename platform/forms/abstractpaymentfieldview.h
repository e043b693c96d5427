#pragma once

#include <forms/fieldview.h>

#include <common/field.h>

// The editor of one payment field (a common-library Field). It reports every
// change of its value and checks the value with the field's own rules.
class FORMS_EXPORT AbstractPaymentFieldView : public FieldView
{
    Q_OBJECT

public:
    explicit AbstractPaymentFieldView(QWidget* parent = nullptr);
    ~AbstractPaymentFieldView() override;

    // A message under the editor, the second text as its tool tip; empty
    // texts clear it.
    virtual void setMessage(const QString& message, const QString& toolTip);
    // Marks the editor as holding a wrong value (the text as its tool tip),
    // or clears the mark.
    virtual void setMarked(bool marked, const QString& toolTip);

    QString message() const;
    bool isMarked() const;

    // Takes the field: caption, rules and its value (its default when empty).
    void setPaymentField(const Field& field);
    // The field with the value entered.
    Field paymentField() const;
    QString fieldName() const;

    QString value() const;
    void setValue(const QString& value);

    virtual void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // Whether the value passes Field::check; the error text goes to error.
    bool isValid(QString* error = nullptr) const;

signals:
    void valueChanged(const QString& name, const QString& value);

protected:
    // Sets the editor up for the field's type, format, lengths and entries.
    virtual void applyField(const Field& field) = 0;
    virtual QString editorValue() const = 0;
    virtual void setEditorValue(const QString& value) = 0;
    virtual void applyReadOnly(bool readOnly) = 0;

    // Editors call this whenever their value changes.
    void reportValueChanged();

private:
    Field m_field;
    bool m_readOnly = false;
    bool m_marked = false;
};
