#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/findedpayment.h>
#include <common/paymentnames.h>

#include <QCoreApplication>
#include <QString>

// A stored payment as the operator reads it where a text names it: by its
// number, provider and amount.
class FRONTPANEL_EXPORT PaymentName
{
    Q_DECLARE_TR_FUNCTIONS(PaymentName)

public:
    // "No. 12 (Alfa Mobile, 103.00)"; another operator's than the one
    // signed in: "No. 12 of operator anna (Alfa Mobile, 103.00)", payment
    // numbers repeating across operators.
    static QString of(const FindedPayment &payment, const PaymentNames &names);
};
