/*
 * Registers plug-in libraries by their metadata and creates each root object on first request.
 * loadPlugins() walks the folder tree, takes the metadata from the cache or the library and fills
 * m_registry. plugin() and loadLibrary() later look up the record there and compare it with the
 * library's own metadata before loading anything. Path, depth and cache version are only read by
 * loadPlugins(), so they have to be set before it runs.
 */
#include "pluginsmanager.h"
#include "iplugin.h"
#include "pluginmetadatacache.h"

#include <common/moneyfields.h>
#include <logging/logger.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>

namespace PluginsSystem {

namespace {

// The search passes over this file, although it lies in the plug-in folder, because its name has
// no library suffix.
const QString MetaDataCacheFile = QStringLiteral("plugins.cache");

// Why the library is not the plug-in registered by the record, from the
// library's own metadata, read without loading it; empty when it is. A
// library without metadata is left to the loader to refuse.
QString mismatch(const QPluginLoader &loader, const PluginInfo &record)
{
    const QJsonObject own = loader.metaData();
    if (own.isEmpty())
        return QString();
    const QString iid = own.value(QStringLiteral("IID")).toString();
    if (iid != QLatin1String(IPlugin_iid))
        return QStringLiteral("Interface %1 is not %2").arg(iid, QLatin1String(IPlugin_iid));
    const QJsonObject declared = own.value(QStringLiteral("MetaData")).toObject();
    const QString name = declared.value(QStringLiteral("name")).toString();
    const QString type = declared.value(QStringLiteral("type")).toString();
    // The record may stem from the cache, which judges a library by size and dates alone, so name
    // and type are both compared with what the library says now. The one arg() call fills all four
    // places at once, so a "%1" inside a name is not replaced again.
    if (name != record.name || type != record.type)
        return QStringLiteral("It declares plugin %1 of type %2, registered as %3 of type %4")
            .arg(name, type, record.name, record.type);
    return QString();
}

// What the library declares, from the cache while the library is as it was
// when kept there.
QJsonObject declaredMetaData(const QFileInfo &library, PluginMetaDataCache *cache)
{
    if (cache) {
        // A kept empty object is a hit too: a library that declares nothing is not mapped again at
        // every start.
        if (const std::optional<QJsonObject> kept = cache->metaData(library))
            return *kept;
    }
    // Reading the metadata does not load the library.
    const QJsonObject read =
        QPluginLoader(library.absoluteFilePath()).metaData().value(QStringLiteral("MetaData")).toObject();
    if (cache)
        cache->keep(library, read);
    return read;
}

// What the plug-in declares of the fields it reads as money holds from its
// registration: details and receipts of its payments read it before the
// plug-in was ever loaded.
void declareMoneyFields(const QString &name, const QJsonObject &metaData)
{
    // Without "moneyFields" the array is empty and nothing is declared; entries that are not
    // strings are skipped.
    const QJsonArray fields = metaData.value(QStringLiteral("moneyFields")).toArray();
    for (const QJsonValue &field : fields) {
        if (field.isString())
            MoneyFields::declare(name, field.toString());
    }
}

} // namespace

PluginsManager::PluginsManager(QObject *parent)
    : QObject(parent)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
    , m_pluginPath(QStringLiteral("."))
    , m_searchDeep(3)
{
    m_logger->debug(QStringLiteral("PluginsManager: I'am Created"));
}

PluginsManager::~PluginsManager()
{
    m_logger->debug(QStringLiteral("PluginsManager: I'am Deleted"));
}

PluginsManager *PluginsManager::instance()
{
    // Built on the first call and destroyed at program exit. A manager constructed directly has a
    // registry of its own and shares nothing with this one.
    static PluginsManager manager;
    return &manager;
}

QString PluginsManager::pluginPath() const
{
    return m_pluginPath;
}

void PluginsManager::setPluginPath(const QString &path)
{
    if (path.isEmpty()) {
        m_logger->warn(QStringLiteral("PluginsManager: Set plugin path to %1 failed. Use plugin path = %2")
                           .arg(path, m_pluginPath));
        return;
    }
    m_logger->info(QStringLiteral("PluginsManager: Set plugin path to %1").arg(path));
    m_pluginPath = path;
}

int PluginsManager::searchDeep() const
{
    return m_searchDeep;
}

void PluginsManager::setSearchDeep(int deep)
{
    // A depth of 0 would make searchPlugins() return an empty list, and no plug-in would be
    // registered.
    if (deep < 1) {
        m_logger->warn(QStringLiteral("PluginsManager: Fail set search deep to %1. Use search deep = %2")
                           .arg(deep)
                           .arg(m_searchDeep));
        return;
    }
    m_logger->info(QStringLiteral("PluginsManager: Set search deep to %1").arg(deep));
    m_searchDeep = deep;
}

QList<QFileInfo> PluginsManager::searchPlugins(const QString &path, int deep) const
{
    QList<QFileInfo> found;
    // Ends the recursion. A depth of 3 covers path, its sub-folders and their sub-folders; the
    // next level is called with 0 and adds nothing. The bound also stops a walk through folder
    // links that form a circle.
    if (path.isEmpty() || deep < 1)
        return found;

    const QDir folder(path);
    // Unsorted means the order within a folder is up to the file system, so which of two libraries
    // with the same name there is registered is not fixed.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        if (QLibrary::isLibrary(file.absoluteFilePath()))
            found << file;
    }
    const QFileInfoList folders = folder.entryInfoList({QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot,
                                                       QDir::Unsorted);
    for (const QFileInfo &subFolder : folders)
        found << searchPlugins(subFolder.absoluteFilePath(), deep - 1);
    return found;
}

void PluginsManager::cacheMetaData(const QString &programVersion)
{
    // Only remembers the version; the cache file is opened by the next loadPlugins().
    m_cacheVersion = programVersion;
}

void PluginsManager::loadPlugins()
{
    m_logger->info(QStringLiteral("PluginsManager: Start load plugins"));
    std::optional<PluginMetaDataCache> cache;
    // Cleared first, so that after a run without a cache plugin() has no file to remove on a
    // mismatch.
    m_metaDataCache.clear();
    if (!m_cacheVersion.isEmpty()) {
        m_metaDataCache = QDir(m_pluginPath).absoluteFilePath(MetaDataCacheFile);
        cache.emplace(m_metaDataCache, m_cacheVersion);
    }
    const QList<QFileInfo> files = searchPlugins(m_pluginPath, m_searchDeep);
    for (const QFileInfo &file : files) {
        // Asked for every file, even one rejected below as nameless or duplicate, so that its
        // entry stays in the cache when save() writes it.
        const QJsonObject metaData = declaredMetaData(file, cache ? &*cache : nullptr);
        const QString name = metaData.value(QStringLiteral("name")).toString();
        const QString type = metaData.value(QStringLiteral("type")).toString();

        if (name.isEmpty()) {
            m_logger->error(QStringLiteral("PluginsManager: Fail load plugin %1.Uncorrect loading interface")
                                .arg(file.absoluteFilePath()));
            continue;
        }
        // Inserting again would replace the record and drop the root object it may already hold. A
        // repeated run therefore only adds new names.
        if (m_registry.contains(name))
            continue;
        m_logger->info(QStringLiteral("PluginsManager: Registered plugin %1").arg(name));
        m_registry.insert(name, PluginInfo{name, file, type, {}});
        declareMoneyFields(name, metaData);
    }
    // A failed write costs no plug-in, as all are registered by now; the metadata is merely read
    // from the libraries again at the next start.
    if (cache && !cache->save())
        m_logger->warn(QStringLiteral("PluginsManager: Fail write plugin metadata to %1").arg(m_metaDataCache));
    m_logger->info(QStringLiteral("PluginsManager: Stop load plugins"));
}

void PluginsManager::loadLibrary(const QString &name)
{
    const auto record = m_registry.constFind(name);
    if (record == m_registry.cend())
        return;
    // The library stays loaded when its loader goes.
    QPluginLoader loader(record->file.absoluteFilePath());
    // The comparison has to come before load(), because loading a library already runs its static
    // initialisers.
    if (mismatch(loader, *record).isEmpty())
        loader.load();
}

QStringList PluginsManager::plugins() const
{
    // The names come in hash order, which callers cannot rely on; findWithType() walks the same
    // hash.
    return m_registry.keys();
}

QStringList PluginsManager::findWithType(const QString &type) const
{
    QStringList names;
    for (auto it = m_registry.cbegin(); it != m_registry.cend(); ++it) {
        if (it->type == type)
            names << it.key();
    }
    return names;
}

QSharedPointer<QObject> PluginsManager::plugin(const QString &name)
{
    // A mutable iterator, because the root object is stored in the record below.
    const auto record = m_registry.find(name);
    if (record == m_registry.end()) {
        m_logger->error(QStringLiteral("PluginsManager: Not found plugin. Plugin %1 don't registred").arg(name));
        return {};
    }
    if (record->instance)
        return record->instance;

    // The loader is a temporary: the library stays loaded once it has been.
    QPluginLoader loader(record->file.absoluteFilePath());
    // Checked before instance(), which loads the library by itself if loadLibrary() has not done
    // so.
    const QString refusal = mismatch(loader, *record);
    if (!refusal.isEmpty()) {
        m_logger->error(
            QStringLiteral("PluginsManager: Fail create plugin %1. %2").arg(record->file.fileName(), refusal));
        // What registered the library under this name is not believed again.
        if (!m_metaDataCache.isEmpty())
            QFile::remove(m_metaDataCache);
        return {};
    }
    QObject *root = loader.instance();
    if (!root) {
        m_logger->error(QStringLiteral("PluginsManager: Fail create plugin %1. PluginLoader: %2")
                            .arg(record->file.fileName(), loader.errorString()));
        return {};
    }
    // The registry's own reference keeps the root object alive while the manager exists, even when
    // no caller holds it. Callers must not delete the object themselves.
    record->instance = QSharedPointer<QObject>(root);
    return record->instance;
}

bool PluginsManager::unloadPlugin(const QString &)
{
    return false;
}

} // namespace PluginsSystem
