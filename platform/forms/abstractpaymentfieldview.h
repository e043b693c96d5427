#pragma once

#include <forms/fieldview.h>

#include <common/field.h>

// The editor of one payment field (a common-library Field). It reports every
// change of its value and checks the value with the field's own rules. No
// key is dropped: a text the field cannot take stays as typed, marked, and
// the editor says why under itself (refusal()). A money field (Field::money)
// takes money as operators type it and hands on the amount's plain form.
class FORMS_EXPORT AbstractPaymentFieldView : public FieldView
{
    Q_OBJECT

public:
    explicit AbstractPaymentFieldView(QWidget* parent = nullptr);
    ~AbstractPaymentFieldView() override;

    // A message under the editor, the second text as its tool tip; empty
    // texts clear it. The editor's own refusal goes before it.
    virtual void setMessage(const QString& message, const QString& toolTip);
    // Marks the editor as holding a wrong value (the text as its tool tip),
    // or clears the mark. A refused text stays marked.
    virtual void setMarked(bool marked, const QString& toolTip);

    // The message under the editor as shown.
    QString message() const;
    bool isMarked() const;
    // What keeps the text as typed from being taken that typing on cannot
    // mend: longer than the field takes, other than digits in a number
    // field, a money text that is no amount or more than the field takes.
    // Empty otherwise: a text still short or incomplete is the form's to
    // name.
    QString refusal() const;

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
    // Editors that drop a key (an input mask, a locked editor) say why with
    // this; it stays said while the operator types on, until the keyboard
    // leaves the input.
    void sayKeyRefused(const QString& reason);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The refusal, or else why a key was dropped, or else the message and
    // mark the caller set.
    void showRemarks();

    Field m_field;
    bool m_readOnly = false;
    bool m_marked = false;
    QString m_markToolTip;
    QString m_message;
    QString m_messageToolTip;
    QString m_keyRefusal;
};
