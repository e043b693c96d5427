/*
 * Translates setting identifiers to their stored names and back through EnumKeys, and singles out
 * the secret ones.
 */
#include <common/settingkey.h>

#include <common/enumkeys.h>

QString SettingKey::name(Id id)
{
    return EnumKeys::key(id);
}

SettingKey::Id SettingKey::fromName(const QString &name, bool *ok)
{
    return EnumKeys::fromKey<Id>(name, ok);
}

bool SettingKey::isKnown(int id)
{
    bool known = false;
    // Only the flag matters; the returned identifier is dropped.
    EnumKeys::fromNumber<Id>(id, &known);
    return known;
}

bool SettingKey::isSecret(Id id)
{
    // A new secret has to be listed here too, since anything unlisted counts as not secret.
    switch (id) {
    case FiscalAccessPassword:
    case CounterpartyServiceKey:
    case ProxyPassword:
    case ShtrihAccessPassword:
    case AtolRegisterPassword:
    case AtolReportPassword:
        return true;
    default:
        return false;
    }
}
