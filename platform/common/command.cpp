/*
 * Writes a command out as one log line, masking its parameter according to the command's type.
 */
#include <common/command.h>

QString Command::getFields() const
{
    // The mask keeps the length: "12345" becomes "*****".
    const QString shownParams = carriesCustomerValues() ? QString(params.size(), QLatin1Char('*')) : params;
    return QStringLiteral("id='%1' type=%2 runOrder=%3 params='%4' who='%5' whom='%6' extra=%7 attachment=%8")
        .arg(id, CommandType::toKey(type))
        .arg(runOrder)
        .arg(shownParams, who, whom)
        .arg(extra)
        .arg(attachment.isNull() ? QStringLiteral("none") : QStringLiteral("yes"));
}

bool Command::carriesCustomerValues() const
{
    // Types not listed, Unknown included, count as carrying them, so a new type is masked by
    // default.
    return type != CommandType::ProviderList && type != CommandType::Vouchers && type != CommandType::Logos
           && type != CommandType::VersionFile;
}
