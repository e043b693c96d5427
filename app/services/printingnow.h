#pragma once

#include <common/printablepaymentreceipt.h>
#include <common/printingdocument.h>

#include <QObject>

// The payment's document that the print service is printing now, as every
// reader asks it: the notices above today's list, the rows, the payment's
// details, and the service that would print it again. A document the
// customer takes is printing from the start of its print to its end,
// whichever road prints it: a due receipt or return check on the receipt
// printer, on the system printer of a point without one, or as a fiscal
// check, and any payment's fiscal check on the fiscal register. Meanwhile
// it is neither due nor an open matter, and nothing offers to print it. The
// print service alone moves it; changed() tells each move.
class PrintingNow : public QObject
{
    Q_OBJECT

public:
    explicit PrintingNow(QObject* parent = nullptr);

    // The receipt's print starts, as a fiscal check on the fiscal register
    // when onFiscalRegister; anything but a payment's document the customer
    // takes leaves nothing printing.
    void begin(const PrintablePaymentReceipt& receipt, bool onFiscalRegister);
    // The print begun last is over, whatever came of it.
    void end();

    // Not set while nothing is printing.
    PrintingDocument document() const { return m_document; }
    bool isPrinting(qint64 ptId, qint32 userId, bool isSale) const { return m_document.isOf(ptId, userId, isSale); }

signals:
    void changed();

private:
    PrintingDocument m_document;
};
