// The receipt of a voucher sale: the standard placeholders, every one in any
// letter case, and a block per voucher the gateway returned with the payment.
// The voucher's text holds its PIN: nothing here writes it to a log.

#include "pinscheme.h"

#include <common/registry.h>
#include <common/userinfo.h>
#include <common/utillity.h>
#include <operationflow/flowlog.h>
#include <operationflow/receipttemplate.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The lines of one voucher: airtime first, the other details by key, then
// the expiry and the instructions without a label; the face value is the
// price's business and not printed.
QString voucherBlock(const AttributeList& entries)
{
    QString head;
    QString tail;
    for (const Attribute& entry : entries) {
        const QString key = entry.name.toLower();
        const QString line = entry.name + QStringLiteral(":  ") + entry.value + QLatin1Char('\n');
        if (key == QLatin1String("instruction"))
            tail += entry.value + QLatin1Char('\n');
        else if (key == QLatin1String("expire"))
            tail.prepend(line);
        else if (key == QLatin1String("airtime"))
            head.prepend(line);
        else if (key != QLatin1String("face"))
            head += line;
    }
    return QStringLiteral("\n   ") + PinScheme::tr("Voucher") + QLatin1Char('\n') + head + tail;
}

} // namespace

QString PinScheme::getReceiptText()
{
    const QString templateText = loadReceiptTempate();
    if (templateText.isEmpty()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Check template for provider '%1' is empty").arg(provider().providerId));
        return QString();
    }

    QString fields = fieldLines();
    const double amount = convertGateToDealerAmount(m_payment.amount);
    const double commission = convertGateToDealerAmount(m_payment.commission);

    const QSharedPointer<AbstractDb> db = Registry::database();
    UserInfo user;
    FindedPayment stored;
    if (db) {
        db->getUserInfo(m_payment.userId, user);
        stored = db->findPaymentById(m_payment.ptId, m_payment.userId);
    }
    // Only the vouchers of the payment's gateway attributes are printed.
    for (const Attribute& attribute : qAsConst(stored.attributes)) {
        if (attribute.name.toLower() != QLatin1String("voucher"))
            continue;
        const AttributeList entries = parseJSON(attribute.value);
        if (!entries.isEmpty())
            fields += voucherBlock(entries);
    }

    QList<QPair<QString, QString>> values{
        {QStringLiteral("%%providerLogo%%"), Utillity::getProviderIcon(provider().providerId)},
        {QStringLiteral("%%providerName%%"), provider().name.isEmpty() ? provider().providerId : provider().name},
        {QStringLiteral("%%fieldList%%"), fields},
        {QStringLiteral("%%amount%%"), receiptAmountText(amount)},
        {QStringLiteral("%%commission%%"), receiptAmountText(commission)},
        {QStringLiteral("%%toPay%%"), receiptAmountText(amount - commission)},
        {QStringLiteral("%%transactionID%%"), QString::number(m_payment.ptId)},
        {QStringLiteral("%%userID%%"), QString::number(m_payment.userId)},
        {QStringLiteral("%%dateTime%%"), stored.postDate.toString(QStringLiteral("dd.MM.yyyy hh:mm"))},
        {QStringLiteral("%%pointID%%"), QString::number(user.pointId)},
        {QStringLiteral("%%pointName%%"), user.pointName},
        {QStringLiteral("%%userName%%"), user.userName},
    };
    ReceiptTemplate receipt(templateText);
    for (const auto& value : values)
        receipt.replaceAll(value.first, value.second, Qt::CaseInsensitive);
    // A contact the dealer did not give leaves no empty line.
    for (const auto& setting : settingPlaceholders())
        receipt.replaceAllOrRemoveLines(setting.first, setting.second, Qt::CaseInsensitive);
    return receipt.text();
}

AttributeList PinScheme::parseJSON(const QString& text)
{
    AttributeList entries;
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto member = object.constBegin(); member != object.constEnd(); ++member)
        entries << Attribute(member.key(), member.value().toString());
    return entries;
}
