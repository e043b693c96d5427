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
// it is neither due nor an open matter, and nothing offers to print it.
// Beside it, whether the default printer is taking a document of any kind:
// meanwhile nothing offers to print on it. The print service alone moves
// them; changed() tells each move.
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

    // The default printer takes the receipt, or another document of any
    // kind (a receipt without a payment), until release(): one document at
    // a time. The receipt is printing as begin() has it, a fiscal check on
    // the fiscal register when it is fiscal there.
    void occupy(const PrintablePaymentReceipt& receipt, BusyPrinter printer);
    // The default printer is free: nothing is printing on it.
    void release();

    // Not set while nothing is printing.
    PrintingDocument document() const { return m_document; }
    bool isPrinting(qint64 ptId, qint32 userId, bool isSale) const { return m_document.isOf(ptId, userId, isSale); }
    BusyPrinter busyPrinter() const { return m_busyPrinter; }

signals:
    void changed();

private:
    // Sets the document printing; false when the receipt is none of those
    // told as printing.
    bool setDocument(const PrintablePaymentReceipt& receipt, bool onFiscalRegister);

    PrintingDocument m_document;
    BusyPrinter m_busyPrinter = BusyPrinter::None;
};
