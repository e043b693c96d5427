/*
 * Answers questions about a provider from its own data: hint texts for limits and commission,
 * flags looked up in its tags, group membership and a debug line. The limit texts pass through the
 * provider's rate before formatting, while commission amounts are formatted as they stand, being
 * in the dealer currency already. Both flag questions end in one tag search that ignores case.
 */
#include <common/provider.h>

#include <common/utillity.h>

#include <QCoreApplication>

namespace {

bool hasFlag(const ProviderTagList &tags, const QString &flag, const QString &scheme)
{
    for (const ProviderTag &tag : tags) {
        if (tag.flag.compare(flag, Qt::CaseInsensitive) != 0)
            continue;
        // With scheme "cash", a tag "default:check" matches and "card:check" does not; the search
        // then goes on, since a later tag may still match.
        if (scheme.isEmpty()
            || tag.paySchema.compare(scheme, Qt::CaseInsensitive) == 0
            || tag.paySchema.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An amount with its currency, which a line never parts: the hint wraps
// before "20 000.00 RUB", never inside it.
QString unbrokenAmount(int currencyId, double amount)
{
    // Replaces every blank with a no-break space, those between digit groups as well as the one
    // before the currency.
    return Utillity::currencyToString(currencyId, amount, false, true).replace(QLatin1Char(' '), QChar(0x00a0));
}

} // namespace

QString Provider::getAmountText(int currencyId) const
{
    const QString from = unbrokenAmount(currencyId, rate.convertGateToDealer(minAmount));
    const QString to = unbrokenAmount(currencyId, rate.convertGateToDealer(maxAmount));
    // The unconverted limits choose the sentence, and a limit of zero or less counts as not set:
    // minimum 10, maximum 0 and dealerRate 2 give "Amount from" with 20 in the dealer currency.
    if (minAmount > 0 && maxAmount > 0)
        return QCoreApplication::translate("Provider", "Amount from %1 to %2").arg(from, to);
    if (maxAmount > 0)
        return QCoreApplication::translate("Provider", "Amount up to %1").arg(to);
    if (minAmount > 0)
        return QCoreApplication::translate("Provider", "Amount from %1").arg(from);
    return QCoreApplication::translate("Provider", "Any amount");
}

QString Provider::getCommissionText(int currencyId) const
{
    if (commission.percent <= 0 && commission.min <= 0 && commission.fix <= 0)
        return QCoreApplication::translate("Provider", "No commission");
    // A commission with only a fixed part still starts with its percentage: percent 0 and fix 5
    // read "Commission 0% plus" and the 5 with its currency.
    QString text = QCoreApplication::translate("Provider", "Commission %1%").arg(commission.percent);
    if (commission.min > 0) {
        text += QCoreApplication::translate("Provider", ", at least %1")
                    .arg(unbrokenAmount(currencyId, commission.min));
    }
    if (commission.fix > 0) {
        text += QCoreApplication::translate("Provider", " plus %1")
                    .arg(unbrokenAmount(currencyId, commission.fix));
    }
    return text;
}

bool Provider::isCheck(const QString &scheme) const
{
    return hasFlag(tags, QStringLiteral("check"), scheme);
}

bool Provider::isWaitForFinal() const
{
    // The empty scheme lets a "final" tag of any scheme count, so one such tag makes the provider
    // wait whichever scheme is used.
    return hasFlag(tags, QStringLiteral("final"), QString());
}

bool Provider::inGroup(int groupId) const
{
    for (const Group &group : groups) {
        if (group.groupId == groupId)
            return true;
    }
    return false;
}

void Provider::appendField(const Field &field)
{
    fields.addField(field);
}

QString Provider::getFields() const
{
    QStringList groupIds;
    for (const Group &group : groups)
        groupIds << QString::number(group.groupId);
    QStringList tagTexts;
    for (const ProviderTag &tag : tags)
        tagTexts << tag.paySchema + QLatin1Char(':') + tag.flag;
    QStringList fieldTexts;
    for (const Field &field : fields)
        fieldTexts << QStringLiteral("%1(%2)").arg(field.name, field.type);
    // Each arg() call fills the lowest markers left, so the calls must follow the order of the
    // numbers. The last call fills four at once, so a percent sign within one list cannot be taken
    // for the marker of another.
    return QStringLiteral("id='%1' name='%2' currency=%3 active=%4 min=%5 max=%6 groups=[%7] schemas=[%8] tags=[%9] fields=[%10]")
        .arg(providerId, name)
        .arg(currencyId)
        .arg(active ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(minAmount)
        .arg(maxAmount)
        .arg(groupIds.join(QLatin1Char(' ')), paySchemas.join(QLatin1Char(' ')),
             tagTexts.join(QLatin1Char(' ')), fieldTexts.join(QLatin1Char(' ')));
}

QString Provider::getCaption() const
{
    return name.isEmpty() ? providerId : name;
}

void Provider::setFieldValue(const QString &name, const QString &value)
{
    fields.setFieldValue(name, value);
}
