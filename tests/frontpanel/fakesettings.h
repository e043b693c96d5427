/*
 * Keeps settings in a hash in memory and logs the getValue and storeValue calls in order, so a
 * test can seed values, run code against the AbstractSetting interface and then check what was
 * asked for and what was stored.
 */
#pragma once

#include <common/abstractsetting.h>

#include <QHash>
#include <QList>

// Settings in memory that record every read and every store.
class FakeSettings : public AbstractSetting
{
public:
    QHash<SettingKey::Id, QString> values;
    // Ids whose store fails.
    QList<SettingKey::Id> failingStores;

    // Mutable because getValue is const and still has to log.
    mutable QList<SettingKey::Id> reads;
    QList<QPair<SettingKey::Id, QString>> stores;

    QString getValue(SettingKey::Id id) const override
    {
        reads << id;
        return values.value(id);
    }
    // Looks into the hash directly, so it leaves no entry in reads; an id holding an empty string
    // counts as not stored.
    bool isStored(SettingKey::Id id) const override { return !values.value(id).isEmpty(); }
    bool storeValue(SettingKey::Id id, const QString &value) override
    {
        // Logged before the failure check: a refused store still appears here while values keeps
        // its old entry.
        stores << qMakePair(id, value);
        if (failingStores.contains(id))
            return false;
        values.insert(id, value);
        return true;
    }
    DeviceCore::AbstractManagerDeviceSettings *getDeviceSettings() override { return nullptr; }
    PortSystem::AbstractManagerPortSettings *getPortSettings() override { return nullptr; }
};
