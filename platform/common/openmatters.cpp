/*
 * Gathers from the database what is still open: pay-outs whose cash is or may be owed or whose
 * cash-out order is missing and, on a full read, unprinted receipts and returns, refused cash and
 * fiscal checks. The private read fills the lists, lets m_names learn the users in them and sets
 * m_read last. Totals and texts are then built from those lists and names without another query.
 * Ask isCashRead before using the totals, because a failed read also sums to 0.
 */
#include "openmatters.h"

#include "abstractdb.h"
#include "utillity.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

OpenMatters OpenMatters::read(AbstractDb* db)
{
    return read(db, true);
}

OpenMatters OpenMatters::readPayOuts(AbstractDb* db)
{
    // The other four lists stay empty here because they are not asked for, which does not mean
    // that nothing of the kind is open.
    return read(db, false);
}

OpenMatters OpenMatters::read(AbstractDb* db, bool withPayments)
{
    OpenMatters matters;
    if (!db)
        return matters;
    FindedPaymentList payOuts;
    // The chain stops at the first query that fails, and without withPayments only the pay-outs
    // are queried.
    if (!db->openPayOuts(payOuts)
        || (withPayments
            && (!db->unprintedReceipts(matters.receiptNotPrinted) || !db->unprintedReturns(matters.returnNotPrinted)
                || !db->refusedCashOwed(matters.refusedCashOwed) || !db->openFiscalChecks(matters.fiscalChecks)))) {
        // Queries before the failed one may have filled their lists; emptying them keeps a partial
        // result from passing for a whole one.
        matters.receiptNotPrinted.clear();
        matters.returnNotPrinted.clear();
        matters.refusedCashOwed.clear();
        matters.fiscalChecks.clear();
        return matters;
    }
    for (const FindedPayment& payOut : qAsConst(payOuts)) {
        // The first test that holds takes the pay-out, so it lands in one list at most; one that
        // meets none of them is left out.
        if (payOut.awaitsCashHandOut())
            matters.cashNotHandedOut << payOut;
        else if (payOut.cashMayBeOwed())
            matters.cashMayBeOwed << payOut;
        else if (payOut.cashOutOrderMissing())
            matters.orderNotPrinted << payOut;
    }
    matters.m_names = PaymentNames::read(db);
    for (const FindedPaymentList* list :
         {&payOuts, &matters.receiptNotPrinted, &matters.returnNotPrinted, &matters.refusedCashOwed}) {
        for (const FindedPayment& payment : *list)
            matters.m_names.learn(db, payment.userId);
    }
    for (const FiscalCheckOutcome& check : qAsConst(matters.fiscalChecks))
        matters.m_names.learn(db, check.userId);
    // Set only once every query has succeeded, so a null db or a failed query leaves it unset.
    matters.m_read = true;
    return matters;
}

namespace {

qint64 cashCents(const FindedPaymentList& payOuts)
{
    qint64 cents = 0;
    // Adds whole kopecks rather than doubles, so no binary fractions pile up. A pay-out whose
    // amount was not read adds 0, which is why isCashRead looks at amountRead.
    for (const FindedPayment& payOut : payOuts)
        cents += Utillity::toCents(payOut.payOutAmount);
    return cents;
}

} // namespace

bool OpenMatters::isCashRead() const
{
    const auto read = [](const FindedPayment& payOut) { return payOut.amountRead; };
    // all_of holds for an empty list, so with no cash owed the answer rests on m_read alone.
    // orderNotPrinted is not asked, as its cash has already left the box.
    return m_read && std::all_of(cashNotHandedOut.cbegin(), cashNotHandedOut.cend(), read)
           && std::all_of(cashMayBeOwed.cbegin(), cashMayBeOwed.cend(), read);
}

qint64 OpenMatters::owedCents() const
{
    return cashCents(cashNotHandedOut);
}

qint64 OpenMatters::mayBeOwedCents() const
{
    return cashCents(cashMayBeOwed);
}

QString OpenMatters::owedCashText(int currencyId) const
{
    const auto money = [currencyId](qint64 cents) {
        return Utillity::currencyToString(currencyId, Utillity::fromCents(cents), true, false);
    };
    QStringList sentences;
    // Each sentence appears only when its list has pay-outs; with both lists empty the text is
    // empty.
    if (!cashNotHandedOut.isEmpty())
        sentences << QCoreApplication::translate("OpenMatters",
                                                 "Pay-outs paid by the gateway and not handed out yet are owed %1: %2.")
                         .arg(money(owedCents()), names(cashNotHandedOut));
    if (!cashMayBeOwed.isEmpty())
        sentences << QCoreApplication::translate("OpenMatters", "Pay-outs sent and not confirmed by the gateway yet "
                                                                "may be owed %1: %2.")
                         .arg(money(mayBeOwedCents()), names(cashMayBeOwed));
    return sentences.join(QLatin1Char(' '));
}

QString OpenMatters::names(const FindedPaymentList& payments) const
{
    QStringList named;
    for (const FindedPayment& payment : payments)
        named << name(payment.ptId, payment.userId);
    return named.join(QStringLiteral(", "));
}

QString OpenMatters::name(qlonglong ptId, qint32 userId) const
{
    return m_names.payment(ptId, userId);
}

QString OpenMatters::name(const FiscalCheckOutcome& check) const
{
    return documentName(check.ptId, check.userId, check.isSale);
}

QString OpenMatters::name(const PrintingDocument& document) const
{
    return documentName(document.ptId, document.userId, document.isSale);
}

QString OpenMatters::documentName(qlonglong ptId, qint32 userId, bool isSale) const
{
    const QString payment = name(ptId, userId);
    // The suffix tells a return check from the sale's check of the same payment, which would
    // otherwise bear the same name.
    return isSale ? payment : QCoreApplication::translate("OpenMatters", "%1 (return)").arg(payment);
}
