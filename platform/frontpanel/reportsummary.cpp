/*
 * Turns payment rows and cash-box rows into the counts and totals the report shows, keeping no
 * state between calls. The payment functions pass over the rows, drop those that belong to another
 * total, and collect the rest in Sum accumulators, which add in whole cents. The cash functions
 * add in cents too, but treat every row as readable. Amounts become doubles again only when a
 * result is handed back, so rounding does not build up from row to row. The remaining functions
 * give the translated words that go with the figures.
 */
#include "reportsummary.h"

#include "database_p.h"

#include "paymentstateview.h"

#include <common/utillity.h>

#include <QCoreApplication>
#include <QHash>
#include <QMap>

#include <algorithm>

namespace {

// Running total of one line of a report. The count covers only the rows that were summed, so count
// and amount always speak of the same payments.
struct Sum
{
    int count = 0;
    qint64 amount = 0;
    qint64 commission = 0;
    int unread = 0;

    // A row whose figures were not read is counted apart, never summed.
    void add(const FindedPayment &payment, double rowAmount)
    {
        // Return before touching any sum: with three rows of 10.00, one of them unread, the result
        // is count 2, amount 20.00 and unread 1.
        if (!payment.figuresRead()) {
            ++unread;
            return;
        }
        ++count;
        // Each row is converted before it is added. Adding the doubles first and converting the
        // total would let their binary fractions gather into a cent of difference.
        amount += Utillity::toCents(rowAmount);
        commission += Utillity::toCents(payment.dealerCommission);
    }
};

ReportItem toItem(const QString &caption, const Sum &sum)
{
    ReportItem item;
    item.caption = caption;
    item.count = sum.count;
    item.amount = Utillity::fromCents(sum.amount);
    item.commission = Utillity::fromCents(sum.commission);
    item.unread = sum.unread;
    return item;
}

} // namespace

// One pass sorts the rows into four sums by state group. All four items are returned even when a
// group is empty, so callers can rely on the number and order of items.
QList<ReportItem> ReportSummary::paymentTotals(const FindedPaymentList &payments)
{
    Sum sums[4];
    for (const FindedPayment &payment : payments) {
        const PaymentStateView::Group group = PaymentStateView::group(payment.stateId);
        // A pay-out the gateway paid is totalled apart (payOutTotal); one on
        // its way or refused counts with the others, by its own amounts: it
        // moved no cash.
        if (group == PaymentStateView::Other || (payment.payOut && group == PaymentStateView::Completed))
            continue;
        // The group value is the index into the array, so the groups that get here must have the
        // values 0 to 3. Other has no slot and must be skipped before this line; a new group needs
        // a larger array and an item of its own below.
        sums[group].add(payment, payment.dealerToPay);
    }
    return {toItem(QCoreApplication::translate("ReportSummary", "Paid"), sums[PaymentStateView::Completed]),
            toItem(QCoreApplication::translate("ReportSummary", "In progress"), sums[PaymentStateView::InProgress]),
            toItem(QCoreApplication::translate("ReportSummary", "Failed"), sums[PaymentStateView::Failed]),
            toItem(QCoreApplication::translate("ReportSummary", "Returned"), sums[PaymentStateView::Returned])};
}

// Sums payOutAmount, the cash given to the customer, where the other totals sum dealerToPay. A
// completed pay-out whose cash is not yet handed out is in neither this total nor paymentTotals.
ReportItem ReportSummary::payOutTotal(const FindedPaymentList &payments)
{
    Sum sum;
    for (const FindedPayment &payment : payments) {
        // Paid by the gateway is not yet paid out: the cash may still be in the box.
        if (payment.payOut && payment.stateId == PaymentStateCode::PsComplete && payment.cashHandedOut)
            sum.add(payment, payment.payOutAmount);
    }
    return toItem(QCoreApplication::translate("ReportSummary", "Paid out"), sum);
}

ReportProviderItemList ReportSummary::paidByProvider(const FindedPaymentList &payments)
{
    // The hash has no useful order, so order remembers the providers as they first appear and the
    // result is built from it.
    QHash<QString, ReportProviderItem> byProvider;
    QHash<QString, Sum> sums;
    QStringList order;
    for (const FindedPayment &payment : payments) {
        if (payment.stateId != PaymentStateCode::PsComplete || payment.payOut)
            continue;
        // The name comes from the first payment met of a provider; later rows with the same id add
        // only figures.
        if (!byProvider.contains(payment.providerId)) {
            ReportProviderItem item;
            item.providerId = payment.providerId;
            item.providerName = frontPanelProviderName(payment);
            byProvider.insert(payment.providerId, item);
            order << payment.providerId;
        }
        sums[payment.providerId].add(payment, payment.dealerToPay);
    }
    ReportProviderItemList items;
    for (const QString &providerId : qAsConst(order)) {
        ReportProviderItem item = byProvider.value(providerId);
        const Sum sum = sums.value(providerId);
        item.count = sum.count;
        item.amount = Utillity::fromCents(sum.amount);
        item.commission = Utillity::fromCents(sum.commission);
        item.unread = sum.unread;
        items << item;
    }
    // Providers with equal amounts keep the order of their first payment, so the list does not
    // shuffle between reloads of the same rows. A provider with only unread rows has amount 0 but
    // stays in the list.
    std::stable_sort(items.begin(), items.end(),
                     [](const ReportProviderItem &a, const ReportProviderItem &b) { return a.amount > b.amount; });
    return items;
}

QString ReportSummary::unreadNote(int unread)
{
    if (unread == 0)
        return QString();
    // The text starts with a space because it is appended directly to a finished total line.
    return QCoreApplication::translate("ReportSummary", " and %1 not counted: their amount or commission could not "
                                                        "be read from the database, the total is incomplete")
        .arg(unread);
}

QList<ReportItem> ReportSummary::cashByKind(const QList<CashOperation> &operations)
{
    // The map sorts by its key, which gives the items in the order of the kinds. A kind gets an
    // entry with its first movement, starting from a zero Sum.
    QMap<int, Sum> sums;
    for (const CashOperation &operation : operations) {
        Sum &sum = sums[operation.operationType];
        ++sum.count;
        sum.amount += Utillity::toCents(operation.amount);
    }
    QList<ReportItem> items;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        items << toItem(cashKindCaption(it.key()), it.value());
    return items;
}

double ReportSummary::cashNet(const QList<CashOperation> &operations)
{
    // The sign comes from toBox, not from the kind: 100.00 in and 30.50 out make 10000 - 3050 =
    // 6950 cents, so 69.50. The result is negative when more left the box than came in.
    qint64 net = 0;
    for (const CashOperation &operation : operations)
        net += operation.toBox ? Utillity::toCents(operation.amount) : -Utillity::toCents(operation.amount);
    return Utillity::fromCents(net);
}

// The numbers are the operationType values of the cash rows. cashOperationName has the same cases
// in the singular, so a new kind must be added to both; until then it shows under the default
// text.
QString ReportSummary::cashKindCaption(int kind)
{
    switch (kind) {
    case 0:
        return QCoreApplication::translate("ReportSummary", "Payments taken");
    case 1:
        return QCoreApplication::translate("ReportSummary", "Refunds");
    case 2:
        return QCoreApplication::translate("ReportSummary", "Money transfers sent");
    case 3:
        return QCoreApplication::translate("ReportSummary", "Money transfers paid out");
    case 4:
        return QCoreApplication::translate("ReportSummary", "Cash-ins");
    case 5:
        return QCoreApplication::translate("ReportSummary", "Encashments");
    default:
        return QCoreApplication::translate("ReportSummary", "Other movements");
    }
}

QString ReportSummary::cashOperationName(int kind)
{
    switch (kind) {
    case 0:
        return QCoreApplication::translate("ReportSummary", "Payment");
    case 1:
        return QCoreApplication::translate("ReportSummary", "Refund");
    case 2:
        return QCoreApplication::translate("ReportSummary", "Money transfer sent");
    case 3:
        return QCoreApplication::translate("ReportSummary", "Money transfer paid out");
    case 4:
        return QCoreApplication::translate("ReportSummary", "Cash-in");
    case 5:
        return QCoreApplication::translate("ReportSummary", "Encashment");
    default:
        return QCoreApplication::translate("ReportSummary", "Other movement");
    }
}
