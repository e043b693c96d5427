/*
 * Converts payment states through the EnumKeys templates and lists those still under way.
 */
#include <common/paymentstatecode.h>

#include <common/enumkeys.h>

QString PaymentStateCode::toKey(CodeId code)
{
    return EnumKeys::key(code);
}

PaymentStateCode::CodeId PaymentStateCode::fromKey(const QString &key)
{
    return EnumKeys::fromKey<CodeId>(key);
}

PaymentStateCode::CodeId PaymentStateCode::fromNumber(int number)
{
    return EnumKeys::fromNumber<CodeId>(number);
}

QList<PaymentStateCode::CodeId> PaymentStateCode::underWay()
{
    // PsChecked and PsStatus belong here though no request is on its way: a next step is still
    // due. The error states are left out.
    return {PsPrepared, PsChecking, PsChecked, PsPaying, PsStatus, PsStatusChecking};
}
