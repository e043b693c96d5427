/*
 * Converts command states to and from key text and numbers by passing each call on to the EnumKeys
 * helpers.
 */
#include <common/commandstate.h>

#include <common/enumkeys.h>

QString CommandState::toKey(StateId state)
{
    return EnumKeys::key(state);
}

CommandState::StateId CommandState::fromKey(const QString &key)
{
    return EnumKeys::fromKey<StateId>(key);
}

CommandState::StateId CommandState::fromNumber(int number)
{
    return EnumKeys::fromNumber<StateId>(number);
}
