#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/findedpayment.h>

#include <QCoreApplication>
#include <QString>

class AbstractDb;

// A payment the gateway refused for good, as the operator is told of it: in
// the program's words, named by its number, provider and amount, with the
// gateway's own text apart, as a detail. It is open until its money is
// returned to the customer or the payment is made again.
class FRONTPANEL_EXPORT PaymentRefusal
{
    Q_DECLARE_TR_FUNCTIONS(PaymentRefusal)

public:
    // The payment as stored now; one not stored is not open.
    static PaymentRefusal read(AbstractDb *db, qlonglong ptId, qint32 userId);

    bool isOpen() const { return m_open; }
    qlonglong ptId() const { return m_payment.ptId; }
    qint32 userId() const { return m_payment.userId; }
    // "No. 12 (Alfa Mobile, 103.00)"; another operator's than the one
    // signed in when it was read: "No. 12 of operator 7 (Alfa Mobile, 103.00)".
    QString name() const { return m_name; }
    // What the gateway said of it; empty when it said nothing.
    QString gatewayText() const { return m_payment.errorMsg; }
    // Refused for a reason the provider catalogue may be behind on (the
    // provider unknown or disabled, the amount or commission not its own).
    bool asksForProviderUpdate() const;

private:
    FindedPayment m_payment;
    QString m_name;
    bool m_open = false;
};
