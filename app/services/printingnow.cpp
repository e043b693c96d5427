#include "printingnow.h"

PrintingNow::PrintingNow(QObject* parent)
    : QObject(parent)
{
}

void PrintingNow::begin(const PrintablePaymentReceipt& receipt, bool onFiscalRegister)
{
    // A payment's fiscal check is the customer's whatever it is; on another
    // road only the document due to him is.
    if (receipt.paymentId <= 0 || receipt.isCashOutOrder || !(receipt.isDueReceipt || onFiscalRegister))
        return;
    m_document.ptId = receipt.paymentId;
    m_document.userId = receipt.userId;
    m_document.isSale = receipt.isSale;
    m_document.onFiscalRegister = onFiscalRegister;
    emit changed();
}

void PrintingNow::end()
{
    if (!m_document.isSet())
        return;
    m_document = PrintingDocument();
    emit changed();
}
