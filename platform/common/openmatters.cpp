#include "openmatters.h"

#include "abstractdb.h"
#include "utillity.h"

#include <QCoreApplication>
#include <QStringList>

OpenMatters OpenMatters::read(AbstractDb* db)
{
    return read(db, true);
}

OpenMatters OpenMatters::readPayOuts(AbstractDb* db)
{
    return read(db, false);
}

OpenMatters OpenMatters::read(AbstractDb* db, bool withPayments)
{
    OpenMatters matters;
    if (!db)
        return matters;
    FindedPaymentList payOuts;
    if (!db->openPayOuts(payOuts)
        || (withPayments
            && (!db->unprintedReceipts(matters.receiptNotPrinted) || !db->openFiscalChecks(matters.fiscalChecks)))) {
        matters.receiptNotPrinted.clear();
        matters.fiscalChecks.clear();
        return matters;
    }
    for (const FindedPayment& payOut : qAsConst(payOuts)) {
        if (payOut.awaitsCashHandOut())
            matters.cashNotHandedOut << payOut;
        else if (payOut.cashOutOrderMissing())
            matters.orderNotPrinted << payOut;
    }
    matters.m_signedIn = db->getActiveUserId();
    matters.m_read = true;
    return matters;
}

qint64 OpenMatters::owedCents() const
{
    qint64 owed = 0;
    for (const FindedPayment& payOut : cashNotHandedOut)
        owed += Utillity::toCents(payOut.payOutAmount);
    return owed;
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
    // Payment numbers repeat across operators.
    if (userId == m_signedIn)
        return QCoreApplication::translate("OpenMatters", "No. %1").arg(ptId);
    return QCoreApplication::translate("OpenMatters", "No. %1 of operator %2").arg(ptId).arg(userId);
}

QString OpenMatters::name(const FiscalCheckOutcome& check) const
{
    const QString payment = name(check.ptId, check.userId);
    return check.isSale ? payment : QCoreApplication::translate("OpenMatters", "%1 (return)").arg(payment);
}
