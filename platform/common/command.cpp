#include <common/command.h>

namespace {

// The parameter of these commands is the program's own: the logo kind of
// the provider list, the provider id of the vouchers, the file a logo
// download fills. Any other command's parameter (a transfer number, a
// customer's phone) belongs to a customer.
bool showsParams(CommandType::TypeId type)
{
    return type == CommandType::ProviderList || type == CommandType::Vouchers || type == CommandType::Logos;
}

} // namespace

QString Command::getFields() const
{
    const QString shownParams = hideCustomerParams(params);
    return QStringLiteral("id='%1' type=%2 runOrder=%3 params='%4' who='%5' whom='%6' extra=%7 attachment=%8")
        .arg(id, CommandType::toKey(type))
        .arg(runOrder)
        .arg(shownParams, who, whom)
        .arg(extra)
        .arg(attachment.isNull() ? QStringLiteral("none") : QStringLiteral("yes"));
}

QString Command::hideCustomerParams(const QString &text) const
{
    if (showsParams(type) || params.isEmpty())
        return text;
    return QString(text).replace(params, QString(params.size(), QLatin1Char('*')));
}
