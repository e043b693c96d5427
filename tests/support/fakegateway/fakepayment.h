#pragma once

#include <common/paymentresultcode.h>
#include <common/paymentstatecode.h>
#include <common/paymentstatetype.h>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace TestSupport {

// A payment registered at the fake gateway: one per point, operator and
// payment number.
struct FakePayment
{
    int pointId = 0;
    QString login;
    qlonglong id = 0;           // the point's payment number
    qlonglong serverPtId = 0;   // the gateway's number
    QString provider;
    QString amount;             // as sent
    QString userAmount;         // as sent
    QString receiptDate;
    QString receiptNumber;
    QList<QPair<QString, QString>> fields;  // name and value, as sent
    QList<QPair<QString, QString>> parameters;  // name and value, answered with every state
    QString registeredBy;       // "check" or "cashin"
    PaymentStateCode::CodeId state = PaymentStateCode::PsUndefined;
    PaymentStateType::TypeId stateType = PaymentStateType::Undefined;
    QDateTime postDate;
    int statusQueriesLeft = 0;  // status queries still answered "in progress"
    int requests = 0;           // check, cash-in, pay and status requests that named it
};

} // namespace TestSupport
