#pragma once

#include <default/defaultpaymentscheme.h>

#include <QPointer>
#include <QStringList>

// The payment of a bank or card transfer: the default payment with the
// client identified first. The identification process "checkidentification"
// hands back the client's names, phone and person id; they fill the
// provider's fields of the same names, which the form then shows read-only,
// and all it answered is kept with the payment as the client identified. A
// stored payment is repeated or duplicated without a new identification,
// for the client identified when it was made.
class BankTransferScheme : public DefaultPaymentScheme
{
    Q_OBJECT

public:
    explicit BankTransferScheme(QObject* parent = nullptr);

    // Asks for the identification; the form follows once the client is
    // identified. False while a payment or an identification runs, and when
    // no identification process could be started.
    bool start() override;
    // Also stops waiting for a running identification: its answer no longer
    // opens a form.
    bool stop() override;
    // The identification starts without input; any other sub-process (an
    // image input) is the default scheme's.
    void startSubProcess() override;
    void finishSubProcess(bool isSuccess) override;

    bool repeatPayment(const Payment& payment) override;
    bool duplicatePayment(const Payment& payment) override;

protected:
    // Makes the field's editor read-only when the field holds a value; true
    // when it did.
    bool lockFieldByName(const QString& name);
    // Locks the identity the form shows now; every later form of this
    // payment keeps those fields locked.
    void lockAuthFields();
    // A rebuilt form (after a check) keeps the identity locked.
    void paymentWidgetCreated() override;

private:
    // The client's data into the provider's fields, then the payment form.
    void takeIdentification(bool isSuccess);
    // The client identified when the stored payment was made.
    static IdentifiedClient storedClient(const Payment& payment);

    // start() is asking for the identification process.
    bool m_identificationAsked = false;
    // The identification process attached for this scheme, until it ends.
    QPointer<OperationFlow> m_identification;
    // The answer of the attached identification is awaited.
    bool m_identifying = false;
    // A stored payment is being started again: its client was identified
    // when it was made.
    bool m_skipIdentification = false;
    // The identity fields this payment shows read-only.
    QStringList m_lockedFields;
};
