#pragma once

#include <plugincore/plugincore_global.h>
#include <plugincore/plugininfo.h>

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace Log4Qt {
class Logger;
}

namespace PluginsSystem {

// The process-wide registry of plug-ins. Plug-ins are registered by the name
// and type of their metadata without loading them; a plug-in's library is
// loaded and its root object created on the first request by name, and that
// one object is handed to every later caller. Used from the GUI thread, except
// that registering and loading libraries may run on another thread while
// nothing else uses the manager.
class PLUGINCORE_EXPORT PluginsManager : public QObject
{
    Q_OBJECT

public:
    explicit PluginsManager(QObject *parent = nullptr);
    ~PluginsManager() override;

    static PluginsManager *instance();

    // The folder searched by loadPlugins(); "." at first.
    QString pluginPath() const;
    // An empty path is refused with a warning.
    void setPluginPath(const QString &path);

    // How many folder levels loadPlugins() searches, the plug-in folder being
    // the first; 3 at first.
    int searchDeep() const;
    // A depth below 1 is refused with a warning.
    void setSearchDeep(int deep);

    // The library files under path: those lying directly in a folder come
    // before those of its sub-folders.
    QList<QFileInfo> searchPlugins(const QString &path, int deep) const;

    // Makes loadPlugins() keep the metadata it reads in the file
    // "plugins.cache" of the plug-in folder, for this version of the program,
    // and read it from there while a library stays as it was. Off at first
    // and with an empty version.
    void cacheMetaData(const QString &programVersion);

    // Registers every plug-in found that is not registered yet; the first
    // library found under a name wins. The fields a plug-in's metadata
    // declares money ("moneyFields") are money from then on (MoneyFields).
    void loadPlugins();

    // Loads the library of the registered plug-in without creating its root
    // object: plugin() then finds it loaded. A name not registered, a
    // library that does not load, or one that is not the plug-in registered
    // is left to plugin() to report.
    void loadLibrary(const QString &name);

    QStringList plugins() const;
    // The names of the plug-ins whose type equals type exactly.
    QStringList findWithType(const QString &type) const;

    // The plug-in's root object, created on the first request; null when the
    // name is not registered or the library cannot be loaded (a later call
    // tries again). A library is loaded only when its own metadata carries
    // the plug-in interface id and the name and type it was registered by;
    // otherwise the kept metadata is dropped, to be read again by the next
    // loadPlugins().
    QSharedPointer<QObject> plugin(const QString &name);

    // Libraries are never unloaded and root objects stay shared, so this
    // never succeeds; false for every name.
    bool unloadPlugin(const QString &name);

private:
    QHash<QString, PluginInfo> m_registry;
    Log4Qt::Logger *m_logger;
    QString m_pluginPath;
    QString m_cacheVersion;   // the program's version the metadata is kept for; empty: not kept
    QString m_metaDataCache;  // the file the last loadPlugins() kept the metadata in
    int m_searchDeep;
};

} // namespace PluginsSystem
