/*
 * Joins a payment field's description with the editor of a derived view and shows one remark about
 * its content. The field is kept as it was set, while the current value is read from the editor
 * each time. Changes of message, mark, field or value lead to showRemarks(), which asks refusal()
 * anew what is wrong with the text. Derived views call reportValueChanged() after an edit and
 * sayKeyRefused() for a key they did not take.
 */
#include "abstractpaymentfieldview.h"

#include "typedamountvalidator.h"

#include <common/utillity.h>

#include <QFocusEvent>
#include <QLabel>
#include <QRegularExpression>

namespace {

// Whether a number field's text holds other than digits, which no key typed
// after it can mend.
bool holdsOtherThanDigits(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    return !digits.match(text).hasMatch();
}

} // namespace

AbstractPaymentFieldView::AbstractPaymentFieldView(QWidget* parent)
    : FieldView(parent)
{
}

AbstractPaymentFieldView::~AbstractPaymentFieldView() = default;

void AbstractPaymentFieldView::setMessage(const QString& message, const QString& toolTip)
{
    m_message = message;
    m_messageToolTip = toolTip;
    showRemarks();
}

void AbstractPaymentFieldView::setMarked(bool marked, const QString& toolTip)
{
    m_marked = marked;
    m_markToolTip = toolTip;
    showRemarks();
}

// Gives what the label shows, which may be a refusal in place of the message set.
QString AbstractPaymentFieldView::message() const { return messageLabel()->text(); }
bool AbstractPaymentFieldView::isMarked() const { return m_marked || !refusal().isEmpty(); }

QString AbstractPaymentFieldView::refusal() const
{
    const Field field = paymentField();
    const QString text = field.value;
    // An empty field is not refused here; isValid() still leaves it to the field's check.
    if (text.isEmpty())
        return QString();
    if (field.money) {
        // The editor hands on the typed text only while it is no amount.
        const QString typed = TypedAmountValidator::refusal(text);
        if (!typed.isEmpty())
            return typed;
        QString error;
        if (field.check(error))
            return QString();
        const double largest = field.largestAmount();
        // Names the limit when the amount is above it, as that helps more than the general error;
        // a largest amount of 0 gives no such text.
        if (largest > 0 && Utillity::readTypedAmount(text, nullptr) > largest)
            return tr("At most %1").arg(Utillity::toAmountText(largest));
        return error;
    }
    // A maxLength of 0 sets no limit; with 10, the eleventh character is refused.
    if (field.maxLength > 0 && text.size() > field.maxLength)
        return tr("At most %n characters", nullptr, field.maxLength);
    if (field.type.compare(QLatin1String("number"), Qt::CaseInsensitive) == 0 && holdsOtherThanDigits(text))
        return tr("Digits only");
    return QString();
}

void AbstractPaymentFieldView::showRemarks()
{
    const QString refused = refusal();
    // What is wrong with the text goes before a refused key, and both go before the message, which
    // returns once they are gone.
    const QString ownRemark = refused.isEmpty() ? m_keyRefusal : refused;
    messageLabel()->setText(ownRemark.isEmpty() ? m_message : ownRemark);
    messageLabel()->setToolTip(ownRemark.isEmpty() ? m_messageToolTip : QString());
    messageLabel()->setVisible(!messageLabel()->text().isEmpty());

    QWidget* input = inputWidget();
    if (!input)
        return;
    // A refused key alone does not mark the editor, since the text in it is still fine.
    const bool marked = !refused.isEmpty() || m_marked;
    input->setToolTip(marked ? (refused.isEmpty() ? m_markToolTip : refused) : QString());
    if (!marked) {
        // An empty palette lets the editor take its inherited colours again.
        input->setPalette(QPalette());
        return;
    }
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, QColor(255, 228, 228));
    input->setPalette(palette);
}

void AbstractPaymentFieldView::sayKeyRefused(const QString& reason)
{
    m_keyRefusal = reason;
    showRemarks();
    // Qt holds a filter object only once per watched object, so repeated refusals do not pile up.
    if (QWidget* input = inputWidget())
        input->installEventFilter(this);
}

bool AbstractPaymentFieldView::eventFilter(QObject* watched, QEvent* event)
{
    // A menu or another window taking the keyboard for a while does not
    // leave the field.
    if (watched == inputWidget() && event->type() == QEvent::FocusOut && !m_keyRefusal.isEmpty()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            m_keyRefusal.clear();
            showRemarks();
        }
    }
    // The event is only observed, so it goes on to the base class in every case.
    return FieldView::eventFilter(watched, event);
}

void AbstractPaymentFieldView::setPaymentField(const Field& field)
{
    m_field = field;
    // A key refused in the previous field says nothing about this one.
    m_keyRefusal.clear();
    setCaption(field.caption);
    applyField(field);
    setEditorValue(field.value.isEmpty() ? field.defaultValue : field.value);
    // Applied again because the read-only state belongs to the view and outlives a change of
    // field.
    applyReadOnly(m_readOnly);
    showRemarks();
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
    // Asks the field's full check, not refusal(), so it can fail where nothing is marked.
    const bool valid = paymentField().check(text);
    if (error)
        *error = text;
    return valid;
}

void AbstractPaymentFieldView::reportValueChanged()
{
    // Before the signal, so that its receivers find message() and isMarked() up to date.
    showRemarks();
    emit valueChanged(m_field.name, editorValue());
}
