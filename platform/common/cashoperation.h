#pragma once

#include <common/common_global.h>

#include <QDateTime>
#include <QList>
#include <QMetaType>

// One cash-box movement. operationType: 0 cash in for a payment, 1 cash out
// for a payment (a refund), 2 cash in for a money transfer sent, 3 cash out
// for a money transfer paid out, 4 a cash-in, 5 an encashment.
class COMMON_EXPORT CashOperation
{
public:
    CashOperation() = default;
    CashOperation(qint64 id, int operationType, bool toBox, qint64 ptId, const QDateTime &postDate,
                  double amount, double balance, qint64 encId, qint64 operationId, int userId);

    qint64 id = 0;
    int operationType = 0;
    bool toBox = false;
    qint64 ptId = 0;
    QDateTime postDate;
    double amount = 0;
    double balance = 0;     // box balance after the movement
    qint64 encId = 0;
    qint64 operationId = 0;
    int userId = 0;
};

typedef QList<CashOperation> CashOperationList;

Q_DECLARE_METATYPE(CashOperation)
