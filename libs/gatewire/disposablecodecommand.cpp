/*
 * Builds the one-time code request from constants alone: an empty element and a fixed signed word.
 */
#include "disposablecodecommand.h"

QDomElement DisposableCodeCommand::getXML(QDomDocument& doc)
{
    return doc.createElement(QStringLiteral("disposablecode"));
}

QString DisposableCodeCommand::getSign()
{
    return QStringLiteral("Disposablecode");
}
