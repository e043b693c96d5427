/*
 * Adds a contact editor below a payment field list. The editor is built from a fixed field
 * description and placed as a tail widget, so the base class does not track it: fields() leaves it
 * out, and the overrides here bring it into the checks and the read-only state. Its edits go out
 * by two signals.
 */
#include "paymentsfieldlistviewwithcustomerphone.h"

#include "abstractpaymentfieldview.h"

PaymentsFieldListViewWithCustomerPhone::PaymentsFieldListViewWithCustomerPhone(QWidget* parent)
    : PaymentFieldListView(parent)
    , m_phoneView(createFieldViewFromField(getPhoneFieldDescription()))
{
    addTailWidget(m_phoneView);
    connect(m_phoneView, &AbstractPaymentFieldView::valueChanged, this,
            [this](const QString& name, const QString& value) {
                // Listeners of the general signal hear of contact edits too, under the name
                // CustomerPhoneOrEmail.
                emit phoneOrEmailChanged(value);
                emit paymentFieldChanged(name, value);
            });
}

PaymentsFieldListViewWithCustomerPhone::~PaymentsFieldListViewWithCustomerPhone() = default;

Field PaymentsFieldListViewWithCustomerPhone::getPhoneFieldDescription()
{
    Field field;
    field.name = QStringLiteral("CustomerPhoneOrEmail");
    field.caption = tr("Customer phone or e-mail for the electronic receipt");
    field.type = QStringLiteral("text");
    // Either an optional plus and 10 to 15 digits, or text with one @ and a dot somewhere after
    // it.
    field.regexp = QStringLiteral("(\\+?[0-9]{10,15})|([^@\\s]+@[^@\\s]+\\.[^@\\s]+)");
    field.required = false;
    field.minLength = 0;
    field.maxLength = 64;
    return field;
}

void PaymentsFieldListViewWithCustomerPhone::setCustomerPhoneOrEmail(const QString& value)
{
    m_phoneView->setValue(value);
}

QString PaymentsFieldListViewWithCustomerPhone::customerPhoneOrEmail() const
{
    return m_phoneView->value();
}

AbstractPaymentFieldView* PaymentsFieldListViewWithCustomerPhone::customerPhoneOrEmailView() const
{
    return m_phoneView;
}

QString PaymentsFieldListViewWithCustomerPhone::invalidReason() const
{
    QString reason = PaymentFieldListView::invalidReason();
    // The contact is checked only once the listed fields pass, so their reasons come first.
    // isValid() of the base class follows this too.
    if (reason.isEmpty())
        m_phoneView->isValid(&reason);
    return reason;
}

void PaymentsFieldListViewWithCustomerPhone::setReadOnly(bool readOnly)
{
    // The base class reaches only the editors it tracks, hence the separate call for the contact.
    PaymentFieldListView::setReadOnly(readOnly);
    m_phoneView->setReadOnly(readOnly);
}
