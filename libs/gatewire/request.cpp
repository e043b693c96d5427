/*
 * Assembles one signed request document from the operator's header and a command. The constructor
 * draws a GUID, setCommand hands over the command, and getXML then computes the sign text and
 * builds the document around both parts. The GUID is used in the sign text and on the root
 * element, so the two agree within one document.
 */
#include "request.h"

#include "abstractcommand.h"

#include <common/utillity.h>

#include <QDomDocument>
#include <QUuid>

Request::Request(const AuthInfo& authInfo)
    : authInfo(authInfo)
{
    genGUID();
}

Request::~Request()
{
    delete command;
}

void Request::genGUID()
{
    guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

void Request::setCommand(AbstractCommand* newCommand)
{
    // Setting the same command again must do nothing; otherwise it would be deleted and then kept
    // as a dangling pointer.
    if (newCommand == command)
        return;
    delete command;
    command = newCommand;
}

bool Request::isCorrect() const
{
    return command != nullptr;
}

QString Request::getSign() const
{
    if (!command)
        return QString();
    return command->getSign() + guid;
}

QString Request::getXML()
{
    if (!command)
        return QString();
    // Has to precede authInfo.getXML below, so that the header is built with the sign data of the
    // current command and GUID.
    authInfo.signData = getSign();

    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("request"));
    root.setAttribute(QStringLiteral("xmlns"), schemaNamespace());
    root.setAttribute(QStringLiteral("guid"), guid);
    root.appendChild(authInfo.getXML(doc));
    root.appendChild(command->getXML(doc));
    doc.appendChild(root);
    return doc.toString(1);
}

QString Request::schemaNamespace()
{
    return QStringLiteral("http://gate.pelmora.ru/xsd/Request.xsd");
}


