#pragma once

#include <QFileInfo>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace PluginsSystem {

// What the plug-in manager knows of one registered plug-in.
struct PluginInfo
{
    QString name;                     // "name" of the metadata, the registry key
    QFileInfo file;                   // the library as found by the search
    QString type;                     // "type" of the metadata, empty when missing
    QSharedPointer<QObject> instance; // the root object, null until first asked for
};

} // namespace PluginsSystem
