#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/findedpayment.h>
#include <common/paymentnames.h>

#include <QString>

class AbstractDb;
class OpenMatters;

// A payment the gateway refused for good, as the operator is told of it: in
// the program's words, named by its number, provider and amount, with the
// gateway's own text apart, as a detail. It is open while the customer's
// money is owed: until it is returned or the payment is made again
// (AbstractDb::isRefusedCashOwed).
class FRONTPANEL_EXPORT PaymentRefusal
{
public:
    // The payment as stored now; one not stored is not open.
    static PaymentRefusal read(AbstractDb *db, qlonglong ptId, qint32 userId);
    // One read as open (OpenMatters::refusedCashOwed), named as the matters
    // name their payments.
    static PaymentRefusal owed(const FindedPayment &payment, const OpenMatters &matters);

    bool isOpen() const { return m_open; }
    qlonglong ptId() const { return m_payment.ptId; }
    qint32 userId() const { return m_payment.userId; }
    // "No. 12 (Alfa Mobile, 103.00)"; another operator's than the one
    // signed in when it was read: "No. 12 of operator anna (Alfa Mobile,
    // 103.00)".
    QString name() const { return m_name; }
    // What the gateway said of it; empty when it said nothing.
    QString gatewayText() const { return m_payment.errorMsg; }
    // Refused for a reason the provider catalogue may be behind on (the
    // provider unknown or disabled, the amount or commission not its own).
    bool asksForProviderUpdate() const;

private:
    PaymentRefusal() = default;
    PaymentRefusal(const FindedPayment &payment, const PaymentNames &names, bool open);

    FindedPayment m_payment;
    QString m_name;
    bool m_open = false;
};
