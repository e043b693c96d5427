#pragma once

#include <plugincore/plugincore_global.h>

#include <QObject>
#include <QString>

namespace PluginsSystem {

// Implemented by the root object of every plug-in beside its working base
// (the database worker, a payment scheme, a device driver).
class PLUGINCORE_EXPORT IPlugin
{
public:
    virtual ~IPlugin();

    // The same text as the "name" of the plug-in's metadata: device settings
    // store it and find the plug-in again by it.
    virtual QString pluginName() const = 0;
    // 20 for "core" and "payscheme" plug-ins, 12 for "printer", 24 for
    // "scanner", 30 for "camera", 40 for "help", 50 for "key".
    virtual int typeCode() const = 0;
};

} // namespace PluginsSystem

// Interface id of every plug-in: Q_PLUGIN_METADATA(IID IPlugin_iid FILE "...json")
// with the metadata {"name": ..., "type": ...}; a payment scheme adds
// "moneyFields", the names of the catalogue fields it reads as amounts.
#define IPlugin_iid "Pelmora.IPlugin"

Q_DECLARE_INTERFACE(PluginsSystem::IPlugin, IPlugin_iid)
