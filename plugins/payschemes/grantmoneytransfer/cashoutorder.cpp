/*
 * Produces the text of a cash-out order from a template. The values are worked out first, from the
 * transfer, the date and the requisites, and are then handed one by one to a ReceiptTemplate that
 * replaces their placeholders. Nothing is kept between calls, and printing is left to the caller.
 */
#include "cashoutorder.h"

#include <common/utillity.h>
#include <operationflow/receipttemplate.h>

#include <QStringList>

#include <utility>

namespace CashOutOrder {

namespace {

// An invalid QDate reports 0 for its day and year; the test leaves the place blank instead of
// printing that 0.
QString dateNumber(const QDate& date, int number)
{
    return date.isValid() ? QString::number(number) : QString();
}

} // namespace

QString fill(const QString& templateText, const MoneyTransferInfo& transfer, const QDate& postDate,
             const QString& description, const Requisites& requisites)
{
    const MoneyTransferRecipient& recipient = transfer.recipient;
    // One arg() call with all three names fills the places together, so a "%2" inside a name stays
    // text; chained calls would replace it.
    const QString person = QStringLiteral("%1 %2 %3").arg(recipient.lname, recipient.fname, recipient.mname);
    const QString document = QStringLiteral("%1 %2").arg(
        findAttributeByType(recipient, QStringLiteral("DocumentType")).value,
        findAttributeByType(recipient, QStringLiteral("DocumentNumber")).value);

    // Split in whole cents to keep floating-point rounding out of the order: 12345 gives 123 and
    // 45.
    const qint64 cents = transfer.amount.cents();
    const qint64 whole = cents / 100;
    const qint64 fraction = cents % 100;

    const std::pair<const char*, QString> values[] = {
        {"%%dealerName%%", requisites.dealerName},
        {"%%okpo%%", requisites.okpo},
        {"%%postDate%%", postDate.toString(QStringLiteral("dd.MM.yyyy"))},
        {"%%postDay%%", dateNumber(postDate, postDate.day())},
        {"%%postMonth%%", postDate.isValid() ? Utillity::monthToWords(postDate.month()) : QString()},
        {"%%postYear%%", dateNumber(postDate, postDate.year())},
        {"%%amount%%", Utillity::toAmountText(transfer.amount.value())},
        {"%%person%%", person},
        {"%%description%%", description},
        {"%%amountWords%%", Utillity::intToWords(whole)},
        {"%%amountFracWords%%", Utillity::intToWords(fraction)},
        {"%%amountInt%%", QString::number(whole)},
        {"%%amountFrac%%", QString::number(fraction)},
        {"%%directorFunction%%", requisites.directorFunction},
        {"%%directorName%%", requisites.directorName},
        {"%%accountantName%%", requisites.accountantName},
        {"%%document%%", document},
    };

    ReceiptTemplate order(templateText);
    for (const auto& value : values)
        order.replaceAll(QLatin1String(value.first), value.second.toHtmlEscaped(), Qt::CaseInsensitive);
    return order.text();
}

} // namespace CashOutOrder
