#pragma once

#include <common/common_global.h>

#include <QMetaType>
#include <QString>

// A receipt handed to printing.
class COMMON_EXPORT PrintablePaymentReceipt
{
public:
    QString providerName;
    QString amount;              // dealer currency, two decimals
    QString text;
    bool isFiscal = false;
    bool toDevice = false;       // false: the system printer way
    bool isDocument = false;     // on the system printer way: write it as an HTML document
    bool isSale = true;          // false: return the amount
    qint64 paymentId = 0;
    qint32 userId = 0;
    QString customerPhoneOrEmail;
    // The cash-out order of pay-out paymentId of userId: once it came out,
    // it is recorded as printed with the pay-out.
    bool isCashOutOrder = false;
    // The document the customer takes of payment paymentId of userId, due
    // until it came out: its own receipt (Payment::receiptDue), or, isSale
    // false, its refund's return check. Once it came out, it is due no more,
    // whichever road printed it. Prechecks are not.
    bool isDueReceipt = false;
};

Q_DECLARE_METATYPE(PrintablePaymentReceipt)
