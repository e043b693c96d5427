// The receipt of a vend: its template by utility, filled from the stored
// vend's attributes, the payment's amounts, the operator and the dealer.

#include "electrocityscheme.h"

#include "attributejson.h"
#include "vendreceipt.h"

#include <common/registry.h>
#include <common/userinfo.h>
#include <common/utillity.h>
#include <operationflow/flowlog.h>
#include <operationflow/receipttemplate.h>


namespace {

// %1 takes receiptType, so each type that VendReceipt::receiptType() can return needs a template
// file under this name.
const QString templatePath = QStringLiteral("../templates/en/electrocity_%1_check_payment.tmp");

// Without settings in the registry the text is empty, and the receipt prints a blank in that
// place.
QString settingValue(SettingKey::Id key)
{
    const QSharedPointer<AbstractSetting> settings = Registry::settings();
    return settings ? settings->getValue(key) : QString();
}

} // namespace

// Works in two stages: the vend's values go into the laid-out template first, then the amounts,
// the operator and the dealer's settings. The vend is read again from the database, while the
// amounts come from m_payment.
QString ElectrocityScheme::getReceiptText()
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    // Without a database or a positive ptId the lookup is skipped and a default FindedPayment
    // stands in.
    const FindedPayment stored = (db && m_payment.ptId > 0) ? db->findPaymentById(m_payment.ptId, m_payment.userId)
                                                            : FindedPayment();

    // Has to be set before loadReceiptTempate(), which builds the file name from this member.
    receiptType = VendReceipt::receiptType(stored.attributes);
    const QString templateText = loadReceiptTempate();
    if (templateText.isEmpty()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Check template for provider '%1' is empty").arg(provider().providerId));
        return QString();
    }

    // One pass: a value put in is never searched for placeholders again.
    const QMap<QString, QString> placeholders = VendReceipt::placeholders(stored.attributes);
    // The layout finds its lines by their placeholders, so it has to run before any of them is
    // filled.
    ReceiptTemplate receipt(VendReceipt::layout(templateText, placeholders));
    for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it)
        receipt.replaceAll(QStringLiteral("%%") + it.key() + QStringLiteral("%%"), it.value());

    const double amount = convertGateToDealerAmount(m_payment.amount);
    const double commission = convertGateToDealerAmount(m_payment.commission);
    const bool showProviderAmount = needShowProviderAmount();
    // The dealer's text, with the provider's amount behind it in brackets when
    // needShowProviderAmount() asks for it.
    const auto moneyText = [this, showProviderAmount](double value) {
        QString text = Utillity::currencyToString(userCurrencyId(), value, false, true);
        if (showProviderAmount)
            text += QStringLiteral(" (") + convertDealerToProviderAmountStr(value, true) + QLatin1Char(')');
        return text;
    };

    UserInfo user;
    // A failed lookup resets user, so the numbers printed below are those of a default UserInfo.
    if (!db || !db->getUserInfo(qint32(m_payment.userId), user))
        user = UserInfo();

    receipt.replaceAll(QStringLiteral("%%providerName%%"), provider().name);
    receipt.replaceAll(QStringLiteral("%%person%%"), settingValue(SettingKey::DealerName));
    receipt.replaceAll(QStringLiteral("%%amount%%"), moneyText(amount));
    receipt.replaceAll(QStringLiteral("%%commission%%"), moneyText(commission));
    // The commission is part of the amount: 105 with a commission of 5 leaves 100.
    receipt.replaceAll(QStringLiteral("%%toPay%%"), moneyText(amount - commission));
    receipt.replaceAll(QStringLiteral("%%pointID%%"), QString::number(user.pointId));
    receipt.replaceAll(QStringLiteral("%%userID%%"), QString::number(user.userId));
    receipt.replaceAll(QStringLiteral("%%transactionID%%"), QString::number(m_payment.ptId));
    // The time stored with the payment, not the time of printing.
    receipt.replaceAll(QStringLiteral("%%dateTime%%"), stored.postDate.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    receipt.replaceAll(QStringLiteral("%%INN%%"), settingValue(SettingKey::DealerInn));
    receipt.replaceAll(QStringLiteral("%%officeAddress%%"), settingValue(SettingKey::OfficeAddress));
    receipt.replaceAll(QStringLiteral("%%address%%"), settingValue(SettingKey::PointAddress));
    receipt.replaceAll(QStringLiteral("%%supportPhone%%"), settingValue(SettingKey::SupportPhone));
    return receipt.text();
}

QString ElectrocityScheme::loadReceiptTempate()
{
    // Empty until getReceiptText() has run once, because VendReceipt::receiptType() always returns
    // a type.
    if (receiptType.isEmpty()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Receipt type is empty"));
        return QString();
    }
    return readReceiptTemplate(Q_FUNC_INFO, templatePath.arg(receiptType));
}

QString ElectrocityScheme::parseToken(const QString& json)
{
    QString token;
    QString details;
    for (const Attribute& pair : AttributeJson::readTopLevel(json)) {
        if (pair.name.toLower() == QLatin1String("token")) {
            token = pair.value;
            // Inserting from the back keeps the earlier positions right: 12345678901234567890
            // becomes 1234 5678 9012, five spaces, a line break and 3456 7890.
            token.insert(16, QLatin1Char(' '));
            token.insert(12, QStringLiteral("     \n"));
            token.insert(8, QLatin1Char(' '));
            token.insert(4, QLatin1Char(' '));
        } else {
            details += pair.name + QStringLiteral(": ") + pair.value + QLatin1Char('\n');
        }
    }
    return QStringLiteral("Token: ") + token + QLatin1Char('\n') + details + QLatin1Char('\n');
}

AttributeList ElectrocityScheme::parseJSON(const QString& json, const QString& prefix)
{
    return AttributeJson::readFlat(json, prefix);
}

AttributeList ElectrocityScheme::parseJSON(const QString& json)
{
    return AttributeJson::readTopLevel(json);
}
