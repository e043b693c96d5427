/*
 * Converts state types to key text and back through the EnumKeys templates, which take the enum as
 * their type argument.
 */
#include <common/paymentstatetype.h>

#include <common/enumkeys.h>

QString PaymentStateType::toKey(TypeId type)
{
    return EnumKeys::key(type);
}

PaymentStateType::TypeId PaymentStateType::fromKey(const QString &key)
{
    return EnumKeys::fromKey<TypeId>(key);
}

PaymentStateType::TypeId PaymentStateType::fromNumber(int number)
{
    return EnumKeys::fromNumber<TypeId>(number);
}
