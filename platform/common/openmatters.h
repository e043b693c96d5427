#pragma once

#include <common/common_global.h>
#include <common/findedpayment.h>
#include <common/fiscalcheckoutcome.h>
#include <common/paymentnames.h>
#include <common/printingdocument.h>

#include <QList>
#include <QString>

class AbstractDb;

// What the workstation still has to do for somebody, read from the database
// as such, whatever its day and however many payments followed: pay-outs the
// gateway has paid whose cash is still in the box, pay-outs handed out whose
// cash-out order was never printed, paid payments whose receipt never came
// out, refunded payments whose return check never came out, payments the
// gateway refused whose money is neither returned to the customer nor paid
// on by a repeat, and fiscal checks the register has not settled. Beside
// them, apart, the pay-outs sent whose outcome is not known yet: their cash
// may be owed; and the document being printed, a receipt or a fiscal check,
// which is neither open nor done. Of every operator: the cash box and the
// register belong to the workstation.
class COMMON_EXPORT OpenMatters
{
public:
    // Reads them. When the database cannot tell, isRead() is false and
    // nothing is said to be open or done.
    static OpenMatters read(AbstractDb* db);
    // Reads the pay-outs alone, for what the cash box owes or may owe; the
    // receipts, the refusals and the fiscal checks stay unread and empty.
    static OpenMatters readPayOuts(AbstractDb* db);

    bool isRead() const { return m_read; }
    // Read, and the cash of every pay-out owed or maybe owed too: the sums
    // below are whole. A pay-out whose amount could not be read makes what
    // the box owes unknown, never less.
    bool isCashRead() const;
    // The cash owed to the pay-outs awaiting hand-out, in cents.
    qint64 owedCents() const;
    // The cash the pay-outs not final yet may be owed, in cents.
    qint64 mayBeOwedCents() const;
    // What the box keeps for pay-outs: the cash owed and maybe owed.
    qint64 reservedCents() const { return owedCents() + mayBeOwedCents(); }
    // What the box owes and may owe, in sentences naming the pay-outs and
    // their cash in that currency: "Pay-outs paid by the gateway and not
    // handed out yet are owed 1 000.00 ₽: No. 3." and the same of those
    // that may be owed; empty when there are none.
    QString owedCashText(int currencyId) const;

    // Names payments for the operator: "No. 12", and "No. 12 of operator
    // anna" for another operator's than the one signed in when they were
    // read (PaymentNames).
    QString names(const FindedPaymentList& payments) const;
    QString name(qlonglong ptId, qint32 userId) const;
    // A return check is named as its payment's return.
    QString name(const FiscalCheckOutcome& check) const;
    QString name(const PrintingDocument& document) const;
    // The operator signed in when they were read, and the logins of the
    // other operators whose payments they hold.
    qint32 signedIn() const { return m_names.signedIn(); }
    const PaymentNames& paymentNames() const { return m_names; }

    // Oldest first.
    FindedPaymentList cashNotHandedOut;
    FindedPaymentList cashMayBeOwed;
    FindedPaymentList orderNotPrinted;
    FindedPaymentList receiptNotPrinted;
    FindedPaymentList returnNotPrinted;
    FindedPaymentList refusedCashOwed;
    QList<FiscalCheckOutcome> fiscalChecks;
    // Known to the print service alone: the reader puts it here, and leaves
    // it out of the lists above.
    QList<PrintingDocument> printing;

private:
    static OpenMatters read(AbstractDb* db, bool withPayments);
    QString documentName(qlonglong ptId, qint32 userId, bool isSale) const;

    bool m_read = false;
    PaymentNames m_names;
};
