#pragma once

#include <common/requestresultcode.h>

#include <QByteArray>
#include <QString>

namespace TestSupport {

// One gateway request as the fake gateway handled it.
struct GatewayExchange
{
    QString login;
    int pointId = 0;
    QString command;          // the command element's name; empty when the request did not parse
    QString guid;
    bool signatureValid = false;
    bool hasDisposableCode = false;
    QString disposableCode;
    RequestResultCode::CodeId result = RequestResultCode::UnknownError;
    QByteArray request;       // the body as received
    QByteArray reply;         // the body sent back
};

} // namespace TestSupport
