/*
 * Makes one person from each child node of a "findperson" reply; print gives just a heading,
 * without the persons.
 */
#include "findpersonresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

bool FindPersonResult::init(const QDomNode& node)
{
    if (isElementNamed(node, QStringLiteral("findperson")))
        parsePersonList(node.childNodes());
    return true;
}

void FindPersonResult::parsePersonList(const QDomNodeList& nodes)
{
    // Only direct children are visited; anything nested deeper is left to PersonInfo.
    for (int i = 0; i < nodes.count(); ++i) {
        PersonInfo person;
        person.parseXML(nodes.at(i));
        persons.append(person);
    }
}

QString FindPersonResult::print(QString prefix)
{
    return prefix + QStringLiteral("<* FindPersonResult *>\n");
}
