#pragma once

#include <portcore/portcore_global.h>

#include <QHash>
#include <QString>
#include <QStringList>

class QSettings;

namespace PortSystem {

// Named entries' settings in a QSettings object: <group>/<entry>/<key>, values
// as texts. The store behind the ports' and the devices' settings managers,
// which add their own messages.
class PORTCORE_EXPORT SettingsGroupStore
{
public:
    // Without a settings object the application's default QSettings is made and owned.
    SettingsGroupStore(QSettings* settings, const QString& groupName);
    ~SettingsGroupStore();

    // An empty name is refused (false) and the group kept.
    bool setGroupName(const QString& name);
    QString groupName() const;

    QStringList entries() const;
    void remove(const QString& entry);
    // False at the first empty key; the keys written before it stay.
    bool save(const QHash<QString, QString>& settings, const QString& entry);
    // Empty for an empty entry name.
    QHash<QString, QString> load(const QString& entry) const;

private:
    Q_DISABLE_COPY(SettingsGroupStore)

    QSettings* m_settings;
    QString m_groupName;
    bool m_ownsSettings;
};

} // namespace PortSystem
