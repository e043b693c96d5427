#include "duedocuments.h"

#include <common/enumkeys.h>
#include <common/paymentstatecode.h>

#include <QStringList>

namespace {

QString key(PaymentStateCode::CodeId state)
{
    return EnumKeys::key(state);
}

// The states of a payment that ended unpaid, as a list for an IN list.
QString unpaidStates()
{
    QStringList unpaid;
    for (const PaymentStateCode::CodeId state :
         {PaymentStateCode::PsCheckError, PaymentStateCode::PsPayError, PaymentStateCode::PsError,
          PaymentStateCode::PsDeleted, PaymentStateCode::PsReturned})
        unpaid << QStringLiteral("'%1'").arg(key(state));
    return unpaid.join(QStringLiteral(", "));
}

// No check of the kind (1 a sale's, 0 a return's) of payment "p" is being
// printed or may have been issued: that one is told as printing, or as a
// fiscal check not settled.
QString noCheckOpen(int isSale)
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM fiscalOutcome fo WHERE fo.ptId=p.ptId AND fo.userId=p.userId "
                          "AND fo.isSale=%1 AND fo.state IN ('UnderWay', 'Unknown', 'Unsettled'))")
        .arg(isSale);
}

} // namespace

namespace DueDocuments {

QString receiptMarkAsStateBecomes(const QString &newState)
{
    return QStringLiteral("receiptDue = CASE WHEN %1 IN (%2) THEN 0 ELSE receiptDue END").arg(newState, unpaidStates());
}

QString receiptCameOut()
{
    return QStringLiteral("UPDATE payTransaction SET receiptDue=0 WHERE ptId=? AND userId=? AND receiptDue<>0");
}

QString returnCameOut()
{
    return QStringLiteral("UPDATE refundReturn SET printed=1 WHERE ptId=? AND userId=? AND printed=0");
}

QString receiptOwedAgain()
{
    return QStringLiteral("UPDATE payTransaction SET receiptDue=1 WHERE ptId=? AND userId=? AND receiptDue=0 AND "
                          "onlyCheck=0 AND toPay>0 AND stateId NOT IN (%1)")
        .arg(unpaidStates());
}

QString returnOwedAgain()
{
    return QStringLiteral("INSERT OR IGNORE INTO refundReturn (ptId, userId, printed) SELECT ptId, userId, 0 FROM "
                          "payTransaction WHERE ptId=? AND userId=? AND stateId='%1'")
        .arg(key(PaymentStateCode::PsReturned));
}

QString receiptOwed()
{
    // Printed on the register, its fiscal record is kept.
    return QStringLiteral("p.receiptDue=1 AND p.stateId='%1' AND p.onlyCheck=0 AND NOT EXISTS (SELECT 1 FROM "
                          "fiscalPayment f WHERE f.ptId=p.ptId AND f.userId=p.userId AND f.documentNumber<>0)")
        .arg(key(PaymentStateCode::PsComplete));
}

QString returnOwed()
{
    return QStringLiteral("(p.userId, p.ptId) IN (SELECT r.userId, r.ptId FROM refundReturn r WHERE r.printed = 0) "
                          "AND p.stateId='%1'")
        .arg(key(PaymentStateCode::PsReturned));
}

QString receiptDueToPrint()
{
    return receiptOwed() + QStringLiteral(" AND ") + noCheckOpen(1);
}

QString returnDueToPrint()
{
    return returnOwed() + QStringLiteral(" AND ") + noCheckOpen(0);
}

} // namespace DueDocuments
