/*
 * Stores string hashes as named entries below one QSettings group, so key "k" of entry "COM3" in
 * group "Ports" lies at "Ports/COM3/k". The methods that read or write step into the group and
 * back out on the same QSettings object. Each beginGroup() therefore needs its endGroup() on every
 * path, or later calls would work under the wrong prefix.
 */
#include "settingsgroupstore.h"

#include <QSettings>

namespace PortSystem {

// A settings object passed in stays the caller's and must outlive the store; for null the store
// creates its own and deletes it in the destructor.
SettingsGroupStore::SettingsGroupStore(QSettings* settings, const QString& groupName)
    : m_settings(settings ? settings : new QSettings)
    , m_groupName(groupName)
    , m_ownsSettings(!settings)
{
}

SettingsGroupStore::~SettingsGroupStore()
{
    if (m_ownsSettings)
        delete m_settings;
}

bool SettingsGroupStore::setGroupName(const QString& name)
{
    // An empty name is refused and the current group kept.
    if (name.isEmpty())
        return false;
    m_groupName = name;
    return true;
}

QString SettingsGroupStore::groupName() const
{
    return m_groupName;
}

QStringList SettingsGroupStore::entries() const
{
    m_settings->beginGroup(m_groupName);
    const QStringList names = m_settings->childGroups();
    m_settings->endGroup();
    return names;
}

void SettingsGroupStore::remove(const QString& entry)
{
    m_settings->beginGroup(m_groupName);
    // Limits removal to an existing direct child group. An empty entry never matches, which
    // matters because QSettings::remove() with an empty key clears the whole current group.
    if (m_settings->childGroups().contains(entry, Qt::CaseSensitive))
        m_settings->remove(entry);
    m_settings->endGroup();
}

bool SettingsGroupStore::save(const QHash<QString, QString>& settings, const QString& entry)
{
    m_settings->beginGroup(m_groupName);
    m_settings->beginGroup(entry);
    bool saved = true;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        if (it.key().isEmpty()) {
            saved = false;
            // Leaves the loop rather than the method, so that both groups are still closed below.
            break;
        }
        m_settings->setValue(it.key(), it.value());
    }
    m_settings->endGroup();
    m_settings->endGroup();
    return saved;
}

QHash<QString, QString> SettingsGroupStore::load(const QString& entry) const
{
    QHash<QString, QString> settings;
    // Returns before any group is opened, so no endGroup() is owed.
    if (entry.isEmpty())
        return settings;
    m_settings->beginGroup(m_groupName);
    m_settings->beginGroup(entry);
    // Takes only the keys directly in the entry, not those of groups nested deeper.
    const QStringList keys = m_settings->childKeys();
    for (const QString& key : keys)
        settings.insert(key, m_settings->value(key).toString());
    m_settings->endGroup();
    m_settings->endGroup();
    return settings;
}

} // namespace PortSystem
