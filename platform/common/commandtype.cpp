/*
 * Converts command types to and from key text and numbers, leaving each lookup to the EnumKeys
 * helpers.
 */
#include <common/commandtype.h>

#include <common/enumkeys.h>

QString CommandType::toKey(TypeId type)
{
    return EnumKeys::key(type);
}

CommandType::TypeId CommandType::fromKey(const QString &key)
{
    return EnumKeys::fromKey<TypeId>(key);
}

CommandType::TypeId CommandType::fromNumber(int number)
{
    return EnumKeys::fromNumber<TypeId>(number);
}
