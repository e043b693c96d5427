/*
 * Requests the init data with an empty element and a fixed sign text.
 */
#include "initcommand.h"

QDomElement InitCommand::getXML(QDomDocument& doc)
{
    return doc.createElement(QStringLiteral("init"));
}

QString InitCommand::getSign()
{
    return QStringLiteral("Init");
}
