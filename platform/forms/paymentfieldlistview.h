#pragma once

#include <forms/forms_global.h>

#include <common/fieldlist.h>

#include <QList>
#include <QPointer>
#include <QWidget>

class AbstractPaymentFieldView;
class FieldView;
class QLabel;
class QVBoxLayout;
class SmartLayout;

// The editors of a payment's fields, one per Field, in the order added, plus
// any other rows (labels) put in with addFieldView. Reports every edit with
// paymentFieldChanged(name, value). While it holds no row at all it says
// that no fields came for the form.
class FORMS_EXPORT PaymentFieldListView : public QWidget
{
    Q_OBJECT

public:
    explicit PaymentFieldListView(QWidget* parent = nullptr);
    ~PaymentFieldListView() override;

    void addPaymentFieldList(const FieldList& fields);
    void addPaymentField(const Field& field);
    // Adds a row; editors of payment fields are tracked, other rows only shown.
    void addFieldView(FieldView* view);

    // The editor for a field's type ("list", "image", any other: a line
    // edit), holding the field. Not added to any list.
    static AbstractPaymentFieldView* createFieldViewFromField(const Field& field);

    // The fields with the values entered, in order.
    FieldList fields() const;
    QList<AbstractPaymentFieldView*> fieldViews() const;
    // The editor of the named field; null when there is none.
    AbstractPaymentFieldView* getPaymentFieldViewByName(const QString& name) const;

    // Whether every field passes its own check.
    virtual bool isValid() const;
    // Why not: the check's text for the first field, in the order shown, that
    // does not pass (which field is empty or incomplete); empty when all pass.
    virtual QString invalidReason() const;
    virtual void setReadOnly(bool readOnly);

    // Keeps room for at least that many rows.
    void setMinVisibleFields(int count);
    int minVisibleFields() const;

    // Lays the rows out in the given layout from now on (rows already added
    // move into it); the view takes the layout over. Callers may add further
    // widgets to it.
    void setExternalLayout(SmartLayout* layout);
    SmartLayout* fieldsLayout() const;

    // The note shown while the list holds no row; empty when it holds some.
    QString emptyNote() const;

signals:
    void paymentFieldChanged(const QString& name, const QString& value);

protected:
    // A widget below the field rows, whatever layout they use.
    void addTailWidget(QWidget* widget);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateMinimumHeight();
    void updateEmptyNote();

    QVBoxLayout* m_outer = nullptr;
    SmartLayout* m_fieldsLayout = nullptr;
    QLabel* m_emptyNote = nullptr;
    QList<QPointer<FieldView>> m_rows;
    QList<QPointer<AbstractPaymentFieldView>> m_editors;
    int m_minVisibleFields = 0;
};
