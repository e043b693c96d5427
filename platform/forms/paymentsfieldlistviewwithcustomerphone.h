#pragma once

#include <forms/paymentfieldlistview.h>

// A field list with one more editor below the fields: the customer's phone
// or e-mail for the electronic receipt. It may stay empty; when filled it
// must be a phone number or an e-mail address. It is not one of fields().
class FORMS_EXPORT PaymentsFieldListViewWithCustomerPhone : public PaymentFieldListView
{
    Q_OBJECT

public:
    explicit PaymentsFieldListViewWithCustomerPhone(QWidget* parent = nullptr);
    ~PaymentsFieldListViewWithCustomerPhone() override;

    // The field the contact editor is made from.
    static Field getPhoneFieldDescription();

    void setCustomerPhoneOrEmail(const QString& value);
    QString customerPhoneOrEmail() const;
    AbstractPaymentFieldView* customerPhoneOrEmailView() const;

    QString invalidReason() const override;
    void setReadOnly(bool readOnly) override;

signals:
    void phoneOrEmailChanged(const QString& value);

private:
    AbstractPaymentFieldView* m_phoneView = nullptr;
};
