#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/cashoperation.h>
#include <common/findedpayment.h>
#include <common/reportitem.h>
#include <common/reportprovideritem.h>

#include <QList>
#include <QString>

// The figures of the reports, from the rows the database gave. Amounts are
// in the dealer currency; sums are kept in cents so that they add up exactly.
class FRONTPANEL_EXPORT ReportSummary
{
public:
    // Payments by state group, in this order: paid, in progress, failed,
    // returned. Each item counts the payments and sums what the customers
    // paid and the commissions.
    // Pay-outs the gateway paid hand cash out and are left out of these;
    // the others count with their own amounts, which are 0.
    static QList<ReportItem> paymentTotals(const FindedPaymentList &payments);
    // The pay-outs whose cash has been handed out: their count and that cash.
    static ReportItem payOutTotal(const FindedPaymentList &payments);
    // The paid payments by provider, largest amount first; pay-outs left out.
    static ReportProviderItemList paidByProvider(const FindedPaymentList &payments);
    // Each of them counts a payment whose amount or commission could not be
    // read apart (ReportItem::unread), never in its sums; what follows its
    // total then, saying it is incomplete; empty when there is none.
    static QString unreadNote(int unread);

    // Cash-box movements by kind (0 to 5, kinds without movements left out),
    // in the order of the kinds.
    static QList<ReportItem> cashByKind(const QList<CashOperation> &operations);
    // What came into the box minus what left it.
    static double cashNet(const QList<CashOperation> &operations);
    // The name of a kind of cash-box movement, for totals ("Cash-ins") and
    // for one movement ("Cash-in").
    static QString cashKindCaption(int kind);
    static QString cashOperationName(int kind);
};
