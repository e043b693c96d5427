/*
 * Copies one person's attributes into plain text fields.
 */
#include "personinfo.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

void PersonInfo::parseXML(const QDomNode& node)
{
    if (!node.isElement())
        return;
    // From here all six fields are overwritten, so a reused object keeps nothing of the previous
    // person.
    id = attributeOrEmpty(node, QStringLiteral("id"));
    firstname = attributeOrEmpty(node, QStringLiteral("firstname"));
    middlename = attributeOrEmpty(node, QStringLiteral("middlename"));
    lastname = attributeOrEmpty(node, QStringLiteral("lastname"));
    phone = attributeOrEmpty(node, QStringLiteral("phone"));
    idenlevel = attributeOrEmpty(node, QStringLiteral("idenlevel"));
}
