/*
 * Keeps library metadata in a JSON file that is read at construction and rewritten by save(). One
 * table, m_stored, mirrors the file; the other, m_current, collects what this run uses. A hit in
 * metaData() is copied from the first to the second, and after a miss the caller passes what it
 * read to keep(). save() comes last, since entries not asked for by then are left out of the new
 * file.
 */
#include "pluginmetadatacache.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace PluginsSystem {

namespace {

// Raised whenever what the file holds changes meaning.
const int Format = 1;

// Renaming the metadata key without raising Format would let old entries match by stamp yet yield
// empty metadata.
const QString FormatKey = QStringLiteral("format");
const QString ProgramKey = QStringLiteral("program");
const QString LibrariesKey = QStringLiteral("libraries");
const QString StampKey = QStringLiteral("stamp");
const QString MetaDataKey = QStringLiteral("metaData");

} // namespace

PluginMetaDataCache::PluginMetaDataCache(const QString &file, const QString &programVersion)
    : m_file(file)
    , m_programVersion(programVersion)
{
    // A file others may write has lost the libraries' protection.
    if (QFileInfo(m_file).permissions() & QFileDevice::WriteOther)
        return;
    QFile stored(m_file);
    if (!stored.open(QIODevice::ReadOnly))
        return;
    // Damaged JSON gives an empty object here, which then fails the format comparison.
    const QJsonObject cache = QJsonDocument::fromJson(stored.readAll()).object();
    if (cache.value(FormatKey) != Format || cache.value(ProgramKey) != m_programVersion)
        return;
    const QJsonObject libraries = cache.value(LibrariesKey).toObject();
    for (auto it = libraries.begin(); it != libraries.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        m_stored.insert(it.key(), {entry.value(StampKey).toObject(), entry.value(MetaDataKey).toObject()});
    }
}

// JSON numbers are doubles; sizes and milliseconds since 1970 stay far below 2^53, so a stamp read
// back compares equal to a fresh one.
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
    // Without a keep(), m_current is a subset of m_stored, so equal sizes mean equal content. Five
    // stored and four asked for means one library is gone, and the file is rewritten.
    if (!m_changed && m_current.size() == m_stored.size())
        return true;
    QJsonObject libraries;
    for (auto it = m_current.cbegin(); it != m_current.cend(); ++it)
        libraries.insert(it.key(), QJsonObject{{StampKey, it->stamp}, {MetaDataKey, it->metaData}});
    const QJsonObject cache{{FormatKey, Format}, {ProgramKey, m_programVersion}, {LibrariesKey, libraries}};
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any step leaves the previous file in place.
    QSaveFile file(m_file);
    // A file replaced keeps its permissions unless told otherwise.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(file.permissions() & ~(QFileDevice::WriteGroup | QFileDevice::WriteOther))
        || file.write(QJsonDocument(cache).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        return false;
    m_stored = m_current;
    m_changed = false;
    return true;
}

} // namespace PluginsSystem
