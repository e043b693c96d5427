#include "abstractpaymentfieldview.h"

#include <QLabel>

AbstractPaymentFieldView::AbstractPaymentFieldView(QWidget* parent)
    : FieldView(parent)
{
}

AbstractPaymentFieldView::~AbstractPaymentFieldView() = default;

void AbstractPaymentFieldView::setMessage(const QString& message, const QString& toolTip)
{
    messageLabel()->setText(message);
    messageLabel()->setToolTip(toolTip);
    messageLabel()->setVisible(!message.isEmpty());
}

void AbstractPaymentFieldView::setMarked(bool marked, const QString& toolTip)
{
    m_marked = marked;
    QWidget* input = inputWidget();
    if (!input)
        return;
    input->setToolTip(marked ? toolTip : QString());
    if (!marked) {
        input->setPalette(QPalette());
        return;
    }
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, QColor(255, 228, 228));
    input->setPalette(palette);
}

QString AbstractPaymentFieldView::message() const { return messageLabel()->text(); }
bool AbstractPaymentFieldView::isMarked() const { return m_marked; }

void AbstractPaymentFieldView::setPaymentField(const Field& field)
{
    m_field = field;
    setCaption(field.caption);
    applyField(field);
    setEditorValue(field.value.isEmpty() ? field.defaultValue : field.value);
    applyReadOnly(m_readOnly);
}

Field AbstractPaymentFieldView::paymentField() const
{
    Field field = m_field;
    field.value = editorValue();
    return field;
}

QString AbstractPaymentFieldView::fieldName() const { return m_field.name; }
QString AbstractPaymentFieldView::value() const { return editorValue(); }
void AbstractPaymentFieldView::setValue(const QString& value) { setEditorValue(value); }

void AbstractPaymentFieldView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyReadOnly(readOnly);
}

bool AbstractPaymentFieldView::isReadOnly() const { return m_readOnly; }

bool AbstractPaymentFieldView::isValid(QString* error) const
{
    QString text;
    const bool valid = paymentField().check(text);
    if (error)
        *error = text;
    return valid;
}

void AbstractPaymentFieldView::reportValueChanged()
{
    emit valueChanged(m_field.name, editorValue());
}
