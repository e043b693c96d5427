/*
 * Turns a cash-in or an encashment record into a print: a text of lines joined with line breaks,
 * wrapped by slip() in a receipt with fixed flags. Both texts start with the header from the
 * settings. An encashment number above 0 selects the wording of a finished encashment, any other
 * that of a report on the open period. Nothing is stored here; the registry is used only for the
 * settings and the operators' names.
 */
#include "cashdocuments.h"

#include "reportsummary.h"

#include <common/abstractdb.h>
#include <common/abstractsetting.h>
#include <common/paymentnames.h>
#include <common/registry.h>
#include <common/utillity.h>

#include <QStringList>

namespace {

QString amountText(int currencyId, double amount)
{
    return Utillity::currencyToString(currencyId, amount, false, true);
}

QString dateText(const QDateTime &date)
{
    // An invalid date gives an empty string, so its line is still printed but without a date.
    return date.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// An operator by his login, as every other text names him.
QString operatorName(int userId)
{
    return PaymentNames::operatorName(Registry::database().data(), userId);
}

// The point's name and address from the settings, when there are settings.
QStringList header()
{
    QStringList lines;
    const QSharedPointer<AbstractSetting> settings = Registry::settings();
    if (!settings)
        return lines;
    // The name comes before the address, and a value that is empty or only spaces takes up no
    // line.
    for (SettingKey::Id id : {SettingKey::DealerName, SettingKey::PointAddress}) {
        const QString value = settings->getValue(id).trimmed();
        if (!value.isEmpty())
            lines << value;
    }
    // The blank line separates the header from the body, so it is added only when there is a
    // header.
    if (!lines.isEmpty())
        lines << QString();
    return lines;
}

PrintablePaymentReceipt slip(const QString &title, double amount, int userId, const QString &text)
{
    PrintablePaymentReceipt receipt;
    receipt.providerName = title;
    // This field takes the bare number, without the currency id that amountText() uses for the
    // amounts in the body.
    receipt.amount = Utillity::toPlainAmountText(amount);
    receipt.text = text;
    receipt.isFiscal = false;
    receipt.toDevice = true;
    receipt.isDocument = false;
    receipt.isSale = true;
    receipt.userId = userId;
    return receipt;
}

} // namespace

PrintablePaymentReceipt CashDocuments::cashInSlip(const CashRefillInfo &cashIn, int currencyId)
{
    return slip(tr("Cash-in"), cashIn.amount, cashIn.userId, cashInText(cashIn, currencyId));
}

PrintablePaymentReceipt CashDocuments::encashmentReport(const Encashment &encashment, int currencyId)
{
    // Uses the same test as encashmentText(), so title and body agree on which of the two
    // documents this is.
    const QString title = encashment.ecId > 0 ? tr("Encashment") : tr("Cash box report");
    return slip(title, encashment.amount, encashment.userId, encashmentText(encashment, currencyId));
}

QString CashDocuments::cashInText(const CashRefillInfo &cashIn, int currencyId)
{
    QStringList lines = header();
    lines << tr("CASH-IN No. %1").arg(cashIn.id)
          << dateText(cashIn.postDate)
          << tr("Brought by: %1").arg(cashIn.inspector)
          << tr("Operator: %1").arg(operatorName(cashIn.userId))
          << tr("Amount: %1").arg(amountText(currencyId, cashIn.amount));
    return lines.join(QLatin1Char('\n'));
}

QString CashDocuments::encashmentText(const Encashment &encashment, int currencyId)
{
    QStringList lines = header();
    if (encashment.ecId > 0) {
        lines << tr("ENCASHMENT No. %1").arg(encashment.ecId) << dateText(encashment.postDate)
              << tr("Taken by: %1").arg(encashment.inspector);
    } else {
        // An open period has no "Taken by" line, since nobody has taken the cash.
        lines << tr("CASH BOX REPORT") << dateText(encashment.postDate);
    }
    lines << tr("Period from: %1").arg(dateText(encashment.startDate))
          << tr("Operator: %1").arg(operatorName(encashment.userId)) << QString();

    const QList<int> userIds = encashment.statistic.userIds();
    for (int userId : userIds) {
        // A heading is left out only when the report's own operator is the sole one. For a report
        // of user 5, figures of 5 alone get no heading, figures of 5 and 7 get one each, and
        // figures of 7 alone get one too.
        if (userIds.size() > 1 || userId != encashment.userId)
            lines << tr("Operator %1:").arg(operatorName(userId));
        const QList<StatisticItem> items = encashment.statistic.items(userId);
        for (const StatisticItem &item : items) {
            lines << QStringLiteral("%1: %2 / %3")
                         .arg(ReportSummary::cashKindCaption(item.type))
                         .arg(item.count)
                         .arg(amountText(currencyId, item.amount));
        }
    }
    // Closes the block of figures; without movements the blank line after the operator is enough.
    if (!userIds.isEmpty())
        lines << QString();

    lines << tr("Commission: %1").arg(amountText(currencyId, encashment.commission))
          << tr("Other operators: %1").arg(amountText(currencyId, encashment.otherUsersAmount));
    // A highest number of 0 means there is no range to print. With 120 and 135 the line reads
    // "Payments No.: 120 - 135". The cash-ins below follow the same rule.
    if (encashment.maxPtId > 0)
        lines << tr("Payments No.: %1 - %2").arg(encashment.minPtId).arg(encashment.maxPtId);
    if (encashment.maxCashInId > 0)
        lines << tr("Cash-ins No.: %1 - %2").arg(encashment.minCashInId).arg(encashment.maxCashInId);
    // Both documents print the same field: the sum taken out for an encashment, the sum still in
    // the box for an open period.
    lines << (encashment.ecId > 0 ? tr("Amount taken: %1") : tr("In the cash box: %1"))
                 .arg(amountText(currencyId, encashment.amount));
    return lines.join(QLatin1Char('\n'));
}
