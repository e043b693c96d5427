#include <common/command.h>

QString Command::getFields() const
{
    return QStringLiteral("id='%1' type=%2 runOrder=%3 params='%4' who='%5' whom='%6' extra=%7 attachment=%8")
        .arg(id, CommandType::toKey(type))
        .arg(runOrder)
        .arg(params, who, whom)
        .arg(extra)
        .arg(attachment.isNull() ? QStringLiteral("none") : QStringLiteral("yes"));
}
