#include <common/moneyfields.h>

#include <common/provider.h>

namespace {

struct SchemeField {
    QString scheme;
    QString field;
};

// Each scheme with the fields it reads as an amount.
QList<SchemeField> moneyFields()
{
    return {{QStringLiteral("ensp"), MoneyFields::enspPenalty()}};
}

} // namespace

QString MoneyFields::enspPenalty()
{
    return QStringLiteral("peni");
}

bool MoneyFields::isMoney(const QString &scheme, const QString &fieldName)
{
    for (const SchemeField &money : moneyFields()) {
        if (scheme.compare(money.scheme, Qt::CaseInsensitive) == 0 && fieldName == money.field)
            return true;
    }
    return false;
}

bool MoneyFields::isMoney(const Provider &provider, const QString &fieldName)
{
    if (isMoney(provider.providerId, fieldName))
        return true;
    for (const QString &scheme : provider.paySchemas) {
        if (isMoney(scheme, fieldName))
            return true;
    }
    return false;
}

void MoneyFields::mark(Provider &provider)
{
    for (Field &field : provider.fields)
        field.money = isMoney(provider, field.name);
}
