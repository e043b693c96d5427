// The cash-out order of GrantMoneyTransfer.
#include "cashoutorder.h"
#include "grantmoneytransfer.h"

#include <common/abstractdb.h>
#include <common/registry.h>
#include <common/settingkey.h>
#include <common/utillity.h>
#include <operationflow/flowlog.h>

namespace {

// The order is Russian whatever the interface language.
const char orderTemplatePath[] = "../templates/ru/rko_template.html";

// Names under which the facts of a transfer are kept with its pay-out. transferServiceFields and
// recipientPhoneField write them and storedTransfer looks most of them up again, so renaming one
// makes that value read back empty from pay-outs stored before. The transfer id is looked up among
// the payment's own fields, the others among its service fields.
const char amountField[] = "amount";
const char transferIdField[] = "number";
const char recipientLnameField[] = "recipientLname";
const char recipientFnameField[] = "recipientFname";
const char recipientMnameField[] = "recipientMname";
const char documentTypeField[] = "recipientDocumentType";
const char documentNumberField[] = "recipientDocumentNumber";
const char phoneField[] = "recipientPhone";

FieldShortInfo serviceField(const char* name, const QString& value, const QString& type = QStringLiteral("text"))
{
    FieldShortInfo field;
    field.name = QLatin1String(name);
    field.value = value;
    field.type = type;
    return field;
}

// The first field of that name wins. A missing field and a field with an empty value both give an
// empty string, so a caller cannot tell them apart.
QString fieldValue(const FieldShortInfoList& fields, const char* name)
{
    for (const FieldShortInfo& field : fields) {
        if (field.name == QLatin1String(name))
            return field.value;
    }
    return QString();
}

MoneyTransferAttribute attribute(const QString& type, const QString& value)
{
    MoneyTransferAttribute attribute;
    attribute.type = type;
    attribute.value = value;
    return attribute;
}

// Without a settings object each requisite is empty, and the order is still filled.
QString setting(const QSharedPointer<AbstractSetting>& settings, SettingKey::Id key)
{
    return settings ? settings->getValue(key) : QString();
}

} // namespace

// A true result means the order was handed over by the signal, not that it is on paper. Both
// refusals return before the signal is emitted.
bool GrantMoneyTransfer::createPaymentReceipt(bool fiscal)
{
    flowLog.info(Q_FUNC_INFO);
    if (fiscal)
        return false;
    const QString text = getReceiptText();
    if (text.isEmpty())
        return false;

    PrintablePaymentReceipt receipt;
    // A provider without a name is shown by its id.
    receipt.providerName = provider().name.isEmpty() ? provider().providerId : provider().name;
    receipt.text = text;
    receipt.isFiscal = false;
    receipt.toDevice = false;
    receipt.isDocument = true;
    receipt.isSale = true;
    // The order is recorded as printed with its pay-out.
    receipt.paymentId = m_payment.ptId;
    // The stored pay-out is looked up by payment id and user id together, so the receipt carries
    // both.
    receipt.userId = m_payment.userId;
    receipt.isCashOutOrder = true;
    emit printReceipt(receipt);
    return true;
}

bool GrantMoneyTransfer::customerTakesReceipt() const
{
    return false;
}

// The order is built from the first transfer in the list, whether the gateway's search or a stored
// pay-out put it there. The emptiness test must stay ahead of transfers.first(), which needs a
// list with at least one entry.
QString GrantMoneyTransfer::getReceiptText()
{
    flowLog.info(Q_FUNC_INFO);
    const QString templateText = loadReceiptTempate();
    if (templateText.isEmpty() || transfers.isEmpty())
        return QString();

    const QSharedPointer<AbstractDb> db = Registry::database();
    // The date is read from the stored payment at the time of printing; without a database a null
    // date goes to the filling.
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

// What is written here must match what storedTransfer reads. The recipient's birthday is not among
// the fields, so a transfer read back has none.
FieldShortInfoList GrantMoneyTransfer::transferServiceFields(const MoneyTransferInfo& transfer)
{
    FieldShortInfo amount = serviceField(amountField, Utillity::toPlainAmountText(transfer.amount.value()));
    amount.caption = tr("Transfer amount");
    const MoneyTransferRecipient& recipient = transfer.recipient;
    return {amount,
            serviceField(recipientLnameField, recipient.lname),
            serviceField(recipientFnameField, recipient.fname),
            serviceField(recipientMnameField, recipient.mname),
            // The catalogue's name of the kind of document: no customer's value.
            serviceField(documentTypeField, findAttributeByType(recipient, QStringLiteral("DocumentType")).value,
                         QStringLiteral("list")),
            serviceField(documentNumberField, findAttributeByType(recipient, QStringLiteral("DocumentNumber")).value)};
}

FieldShortInfo GrantMoneyTransfer::recipientPhoneField(const QString& phone)
{
    return serviceField(phoneField, phone);
}

// Only the id, the amount, the names and the document come back; status, currency, fee and
// birthday keep the defaults of a new MoneyTransferInfo.
MoneyTransferInfo GrantMoneyTransfer::storedTransfer(const FindedPayment& payment)
{
    MoneyTransferInfo transfer;
    transfer.id = fieldValue(payment.fields, transferIdField);
    // The amount comes from the payment's own pay-out amount, not from the "amount" service field.
    // When it could not be read, the transfer keeps its default amount instead of taking a number
    // nobody confirmed.
    if (payment.amountRead)
        transfer.amount = GatewayAmount::ofCents(Utillity::toCents(payment.payOutAmount));
    transfer.recipient.lname = fieldValue(payment.serviceFields, recipientLnameField);
    transfer.recipient.fname = fieldValue(payment.serviceFields, recipientFnameField);
    transfer.recipient.mname = fieldValue(payment.serviceFields, recipientMnameField);
    // The types are the same ones transferServiceFields searches for, so findAttributeByType works
    // alike on a found and on a stored transfer. Both attributes are added even when their values
    // are empty.
    transfer.recipient.attributes
        << attribute(QStringLiteral("DocumentType"), fieldValue(payment.serviceFields, documentTypeField))
        << attribute(QStringLiteral("DocumentNumber"), fieldValue(payment.serviceFields, documentNumberField));
    return transfer;
}
