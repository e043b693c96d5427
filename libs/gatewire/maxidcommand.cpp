/*
 * Requests the highest payment id; the sign text starts with a capital, unlike the element name.
 */
#include "maxidcommand.h"

QDomElement MaxIdCommand::getXML(QDomDocument& doc)
{
    return doc.createElement(QStringLiteral("getMaxId"));
}

QString MaxIdCommand::getSign()
{
    return QStringLiteral("GetMaxId");
}
