/*
 * Builds a cash movement from the caller's values as they are; nothing is checked or computed, so
 * the balance must already include the amount.
 */
#include <common/cashoperation.h>

CashOperation::CashOperation(qint64 id, int operationType, bool toBox, qint64 ptId, const QDateTime &postDate,
                             double amount, double balance, qint64 encId, qint64 operationId, int userId)
    : id(id)
    , operationType(operationType)
    , toBox(toBox)
    , ptId(ptId)
    , postDate(postDate)
    , amount(amount)
    , balance(balance)
    , encId(encId)
    , operationId(operationId)
    , userId(userId)
{
}
