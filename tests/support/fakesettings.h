#pragma once

#include <common/abstractsetting.h>

#include <QHash>

namespace TestSupport {

// Settings held in memory: a setting never set reads as an empty text.
class FakeSettings : public AbstractSetting
{
public:
    QHash<SettingKey::Id, QString> values;

    QString getValue(SettingKey::Id id) const override { return values.value(id); }
    bool storeValue(SettingKey::Id id, const QString& value) override
    {
        values.insert(id, value);
        return true;
    }
    DeviceCore::AbstractManagerDeviceSettings* getDeviceSettings() override { return nullptr; }
    PortSystem::AbstractManagerPortSettings* getPortSettings() override { return nullptr; }
};

} // namespace TestSupport
