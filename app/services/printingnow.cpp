/*
 * Holds two facts, the payment's document in print and the kind of printer that is taken, and
 * emits changed() after a move so that readers ask again.
 */
#include "printingnow.h"

PrintingNow::PrintingNow(QObject* parent)
    : QObject(parent)
{
}

void PrintingNow::begin(const PrintablePaymentReceipt& receipt, bool onFiscalRegister)
{
    if (setDocument(receipt, onFiscalRegister))
        emit changed();
}

void PrintingNow::end()
{
    if (!m_document.isSet())
        return;
    m_document = PrintingDocument();
    emit changed();
}

void PrintingNow::occupy(const PrintablePaymentReceipt& receipt, BusyPrinter printer)
{
    m_busyPrinter = printer;
    setDocument(receipt, receipt.isFiscal && printer == BusyPrinter::FiscalRegister);
    // Goes out even when setDocument() refuses the receipt, since the printer is taken all the
    // same.
    emit changed();
}

void PrintingNow::release()
{
    if (m_busyPrinter == BusyPrinter::None && !m_document.isSet())
        return;
    m_busyPrinter = BusyPrinter::None;
    m_document = PrintingDocument();
    emit changed();
}

// Has no signal of its own; begin() and occupy() emit after it. A refused receipt leaves
// m_document as it was.
bool PrintingNow::setDocument(const PrintablePaymentReceipt& receipt, bool onFiscalRegister)
{
    // A payment's fiscal check is the customer's whatever it is; on another
    // road only the document due to him is.
    if (receipt.paymentId <= 0 || receipt.isCashOutOrder || !(receipt.isDueReceipt || onFiscalRegister))
        return false;
    m_document.ptId = receipt.paymentId;
    m_document.userId = receipt.userId;
    m_document.isSale = receipt.isSale;
    m_document.onFiscalRegister = onFiscalRegister;
    return true;
}
