#pragma once

#include <forms/abstractpaymentfieldview.h>

class QLineEdit;

// The editor of a text, number, date or money field: a line edit that takes
// every key. A field format "mask;keep;blank" becomes its input mask: keep
// "1" leaves the mask's literal characters in the value, "0" keeps only the
// characters typed. A character typed goes to the first place still to fill
// (or replaces the typed character the cursor stands on); a key the mask
// does not take is dropped, as masks do, and the editor says under itself
// which key and why. A locked (read-only) editor says so when a key would
// change it. A money field has no mask; its value is the plain form of the
// amount typed (Utillity::toPlainAmountText), or the text as typed while it
// is no amount. An amount set into it (a preset, a locked value) is shown as
// money is shown (Utillity::toAmountText).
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
    // Why the mask takes no key typed at that display position.
    QString maskRefusal(int position) const;

    QLineEdit* m_lineEdit = nullptr;
    QString m_mask;
    QChar m_blank = QLatin1Char(' ');
    bool m_keepLiterals = true;
    bool m_money = false;
};
