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
    // The own receipt of payment paymentId of userId, whose receipt is due
    // (Payment::receiptDue): once it came out, it is due no more. Copies and
    // prechecks are not.
    bool isDueReceipt = false;
};

Q_DECLARE_METATYPE(PrintablePaymentReceipt)
