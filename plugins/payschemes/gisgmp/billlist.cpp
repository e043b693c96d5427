#include "billlist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const QString chargesName = QStringLiteral("charges");
const QString descriptionName = QStringLiteral("description");
const QString billNumberName = QStringLiteral("BillNumber");

bool sameName(const QString& name, const QString& expected)
{
    return name.compare(expected, Qt::CaseInsensitive) == 0;
}

// A number with two decimals (100.5 gives 100.50); one with a fraction of a
// kopeck as it reads (100.555), so that it is never taken for an amount it
// is not.
QString numberText(double number)
{
    const QString asItReads = QString::number(number, 'g', 15);
    const QString twoDecimals = QString::number(number, 'f', 2);
    return QString::number(twoDecimals.toDouble(), 'g', 15) == asItReads ? twoDecimals : asItReads;
}

// The attributes one member of a charge gives: a string as it is, a number
// as numberText() writes it, a nested object one per member (its strings
// only); nothing for booleans, null and arrays.
AttributeList memberAttributes(const QString& name, const QJsonValue& value)
{
    AttributeList made;
    switch (value.type()) {
    case QJsonValue::String:
        made << Attribute(name, value.toString());
        break;
    case QJsonValue::Double:
        made << Attribute(name, numberText(value.toDouble()));
        break;
    case QJsonValue::Object: {
        const QJsonObject nested = value.toObject();
        for (auto it = nested.constBegin(); it != nested.constEnd(); ++it)
            made << Attribute(it.key(), it.value().isString() ? it.value().toString() : QString());
        break;
    }
    default:
        break;
    }
    return made;
}

} // namespace

void BillList::parse(const AttributeList& attributes)
{
    m_bills.clear();
    // A description belongs to its answer: an answer without one shows none.
    m_description.clear();
    for (const Attribute& attribute : attributes) {
        if (sameName(attribute.name, chargesName))
            addCharges(attribute.value);
        else if (sameName(attribute.name, descriptionName))
            m_description = attribute.value;
    }
}

bool BillList::isEmpty() const
{
    return m_bills.isEmpty();
}

QString BillList::description() const
{
    return m_description;
}

QStringList BillList::numbers() const
{
    return m_bills.keys();
}

BillInfo BillList::bill(const QString& number) const
{
    return m_bills.value(number);
}

void BillList::addCharges(const QString& json)
{
    const QByteArray wrapped = "{\"" + chargesName.toUtf8() + "\":" + json.toUtf8() + '}';
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.isEmpty() || document.object().isEmpty())
        return;

    const QJsonArray charges = document.object().value(chargesName).toArray();
    for (const QJsonValue& element : charges) {
        const QJsonObject charge = element.toObject();
        if (charge.isEmpty())
            continue;
        BillInfo bill;
        QString number;
        for (auto it = charge.constBegin(); it != charge.constEnd(); ++it) {
            const AttributeList made = memberAttributes(it.key(), it.value());
            bill << made;
            if (!made.isEmpty() && sameName(made.last().name, billNumberName))
                number = made.last().value;
        }
        // A charge without a number cannot be chosen: it is dropped.
        if (!number.isEmpty())
            m_bills.insert(number, bill);
    }
}
