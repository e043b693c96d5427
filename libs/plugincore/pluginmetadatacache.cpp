#include "pluginmetadatacache.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace PluginsSystem {

namespace {

const QString StampKey = QStringLiteral("stamp");
const QString MetaDataKey = QStringLiteral("metaData");

} // namespace

PluginMetaDataCache::PluginMetaDataCache(const QString &file)
    : m_file(file)
{
    QFile stored(file);
    if (!stored.open(QIODevice::ReadOnly))
        return;
    const QJsonObject libraries = QJsonDocument::fromJson(stored.readAll()).object();
    for (auto it = libraries.begin(); it != libraries.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        m_stored.insert(it.key(), {entry.value(StampKey).toObject(), entry.value(MetaDataKey).toObject()});
    }
}

QJsonObject PluginMetaDataCache::stampOf(const QFileInfo &library)
{
    // The change time moves with any write or replacement of the file, and no
    // copying tool sets it back.
    return {{QStringLiteral("size"), double(library.size())},
            {QStringLiteral("modified"), double(library.lastModified().toMSecsSinceEpoch())},
            {QStringLiteral("changed"), double(library.metadataChangeTime().toMSecsSinceEpoch())}};
}

std::optional<QJsonObject> PluginMetaDataCache::metaData(const QFileInfo &library)
{
    const QString path = library.absoluteFilePath();
    const auto stored = m_stored.constFind(path);
    if (stored == m_stored.constEnd() || stored->stamp != stampOf(library))
        return std::nullopt;
    m_current.insert(path, *stored);
    return stored->metaData;
}

void PluginMetaDataCache::keep(const QFileInfo &library, const QJsonObject &metaData)
{
    m_current.insert(library.absoluteFilePath(), {stampOf(library), metaData});
    m_changed = true;
}

bool PluginMetaDataCache::save()
{
    if (!m_changed && m_current.size() == m_stored.size())
        return true;
    QJsonObject libraries;
    for (auto it = m_current.cbegin(); it != m_current.cend(); ++it)
        libraries.insert(it.key(), QJsonObject{{StampKey, it->stamp}, {MetaDataKey, it->metaData}});
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(libraries).toJson(QJsonDocument::Compact)) < 0
        || !file.commit())
        return false;
    m_stored = m_current;
    m_changed = false;
    return true;
}

} // namespace PluginsSystem
