/*
 * Requests the nodes with an empty element and a fixed sign text.
 */
#include "nodescommand.h"

QDomElement NodesCommand::getXML(QDomDocument& doc)
{
    return doc.createElement(QStringLiteral("nodes"));
}

QString NodesCommand::getSign()
{
    return QStringLiteral("Nodes");
}
