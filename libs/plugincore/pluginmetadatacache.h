#pragma once

#include <plugincore/plugincore_global.h>

#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace PluginsSystem {

// The metadata of plug-in libraries, kept in a file from one start to the
// next. Reading a library's own metadata maps the whole library; the size and
// dates of the file tell as well whether what was kept still holds. The file
// belongs in the plug-in folder, where it has the libraries' own protection.
class PLUGINCORE_EXPORT PluginMetaDataCache
{
public:
    // Reads the file. It keeps nothing when it is missing or damaged, when
    // others may write it, or when it was not written in this format by this
    // version of the program.
    PluginMetaDataCache(const QString &file, const QString &programVersion);

    // The metadata kept for the library; none when the library is new, or was
    // written, replaced or changed in size since it was kept.
    std::optional<QJsonObject> metaData(const QFileInfo &library);
    // Keeps the metadata just read from the library; empty for a library
    // that declares none.
    void keep(const QFileInfo &library, const QJsonObject &metaData);

    // Writes what was kept or asked for since the file was read, and only
    // that: the libraries no longer there drop out. Writes nothing when
    // nothing changed. Only the owner may write the file written.
    bool save();

private:
    struct Entry
    {
        QJsonObject stamp;
        QJsonObject metaData;
    };

    static QJsonObject stampOf(const QFileInfo &library);

    const QString m_file;
    const QString m_programVersion;
    QHash<QString, Entry> m_stored;
    QHash<QString, Entry> m_current;
    bool m_changed = false;
};

} // namespace PluginsSystem
