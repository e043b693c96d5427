#include "identifiedclient.h"

#include <common/payment.h>

#include <QDate>

#include <algorithm>

namespace {

const QString namePrefix = QStringLiteral("identification.");

bool isIdentity(const FieldShortInfo& field)
{
    return field.name.startsWith(namePrefix);
}

QString textOf(const QVariant& value)
{
    if (value.userType() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.canConvert<QVariantList>() ? QString() : value.toString().trimmed();
}

} // namespace

IdentifiedClient IdentifiedClient::fromAnswer(const QVariantMap& answer)
{
    IdentifiedClient client;
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
        FieldShortInfo field;
        field.name = namePrefix + it.key();
        field.value = textOf(it.value());
        field.type = QStringLiteral("text");
        if (!field.value.isEmpty())
            client.m_fields << field;
    }
    return client;
}

IdentifiedClient IdentifiedClient::fromStored(const FieldShortInfoList& serviceFields)
{
    IdentifiedClient client;
    for (const FieldShortInfo& field : serviceFields) {
        if (isIdentity(field))
            client.m_fields << field;
    }
    return client;
}

void IdentifiedClient::carryInto(Payment& payment) const
{
    FieldShortInfoList& fields = payment.serviceFields;
    fields.erase(std::remove_if(fields.begin(), fields.end(), isIdentity), fields.end());
    fields << m_fields;
}
