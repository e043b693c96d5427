#pragma once

#include <QString>

namespace TestSupport {

// An operator account at the fake gateway. The operator's public key is
// kept beside it (FakeGateway::addOperator).
struct FakeOperator
{
    QString login;
    // The operator's password as the gateway keeps it; requests carry its
    // digest (FakeGateway::passwordDigest), as the program sends it. Empty:
    // any password is accepted.
    QString password;
    int pointId = 0;    // 0: any point
    int userId = 0;     // 0: the gateway gives one
    QString dealerName = QStringLiteral("Демо-дилер");
    QString pointName = QStringLiteral("Демо-пункт");
    QString userName;   // empty: the login
    QString phone = QStringLiteral("+79990000000");  // empty: no code can be sent
    QString email = QStringLiteral("operator@example.invalid");
    double balance = 100000.0;
    double over = 0.0;
    int currencyId = 643;
    // Every request but the code request is refused with code 7 until one
    // carries the one-time code last sent to the operator.
    bool codeRequired = false;
};

} // namespace TestSupport
