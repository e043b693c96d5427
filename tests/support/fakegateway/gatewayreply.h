#pragma once

#include "fakeoperator.h"
#include "paymentledger.h"

#include <common/disposablecoderesultcode.h>
#include <common/requestresultcode.h>

#include <QByteArray>
#include <QString>

namespace TestSupport {

// The fake gateway's reply texts: the "response" envelope and its data
// elements, with keys of the common enumerations.
namespace GatewayReply {

QByteArray envelope(const QString &guid, RequestResultCode::CodeId code, bool fatal, const QString &description,
                    const QString &data = QString());
// A reply that is not well-formed XML.
QByteArray malformed();

QString payment(const PaymentLedger::Answer &answer);
QString balance(const FakeOperator &account);
QString init(const FakeOperator &account, qlonglong maxId);
QString maxId(qlonglong maxId);
QString disposableCode(DisposableCodeResultCode::CodeId code);

// Text escaped for an attribute value or element text.
QString escaped(const QString &text);

} // namespace GatewayReply

} // namespace TestSupport
