// The cash-out order of GrantMoneyTransfer.
#include "cashoutorder.h"
#include "grantmoneytransfer.h"

#include <common/abstractdb.h>
#include <common/registry.h>
#include <common/settingkey.h>
#include <operationflow/flowlog.h>

namespace {

// The order is Russian whatever the interface language.
const char orderTemplatePath[] = "../templates/ru/rko_template.html";

QString setting(const QSharedPointer<AbstractSetting>& settings, SettingKey::Id key)
{
    return settings ? settings->getValue(key) : QString();
}

} // namespace

bool GrantMoneyTransfer::createPaymentReceipt(bool fiscal)
{
    flowLog.info(Q_FUNC_INFO);
    if (fiscal)
        return false;
    const QString text = getReceiptText();
    if (text.isEmpty())
        return false;

    PrintablePaymentReceipt receipt;
    receipt.providerName = m_provider.name.isEmpty() ? m_provider.providerId : m_provider.name;
    receipt.text = text;
    receipt.isFiscal = false;
    receipt.toDevice = false;
    receipt.isDocument = true;
    receipt.isSale = true;
    receipt.paymentId = 0;
    receipt.userId = 0;
    emit printReceipt(receipt);
    return true;
}

QString GrantMoneyTransfer::getReceiptText()
{
    flowLog.info(Q_FUNC_INFO);
    const QString templateText = loadReceiptTempate();
    if (templateText.isEmpty() || transfers.isEmpty())
        return QString();

    const QSharedPointer<AbstractDb> db = Registry::database();
    const QDate postDate = db ? db->findPaymentById(m_payment.ptId, m_payment.userId).postDate.date() : QDate();
    const QSharedPointer<AbstractSetting> settings = Registry::settings();
    CashOutOrder::Requisites requisites;
    requisites.dealerName = setting(settings, SettingKey::DealerName);
    requisites.okpo = setting(settings, SettingKey::DealerOkpo);
    requisites.directorFunction = setting(settings, SettingKey::DirectorPosition);
    requisites.directorName = setting(settings, SettingKey::DirectorName);
    requisites.accountantName = setting(settings, SettingKey::AccountantName);

    const MoneyTransferInfo& transfer = transfers.first();
    return CashOutOrder::fill(templateText, transfer, postDate, tr("Payout money transfer № %1").arg(transfer.id),
                              requisites);
}

QString GrantMoneyTransfer::loadReceiptTempate()
{
    flowLog.info(Q_FUNC_INFO);
    return readReceiptTemplate(Q_FUNC_INFO, QLatin1String(orderTemplatePath));
}
