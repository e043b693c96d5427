#pragma once

#include <common/paymentresultcode.h>

#include <QObject>

// Stands for the gateway handler in the registry: only its error signal.
class FakeHandler : public QObject
{
    Q_OBJECT

signals:
    void paymentResultError(PaymentResultCode::CodeId code, QString message);
};
